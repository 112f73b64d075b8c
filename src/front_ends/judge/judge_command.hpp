// SPDX-License-Identifier: MIT
// yoji-judge's command: one child from options, or a class list from a CSV
// file, judged by the three standards. Portable C++ over stdio streams; the
// mains supply the arguments in UTF-8 and the terminal's encoding.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "batch/text_encoding.hpp"

namespace yoji {

struct JudgeStreams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
  batch::Encoding terminal;  // of the text, the one-child CSV and the messages
};

// Runs the command on arguments (UTF-8, the program's name first); returns
// its exit code: 0 done, 1 input or output failed, 2 a wrong command line.
int run_judge_command(const std::vector<std::string>& arguments, const JudgeStreams& streams);

}  // namespace yoji
