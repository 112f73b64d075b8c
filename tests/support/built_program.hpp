// SPDX-License-Identifier: MIT
// Runs the program as built, on a pipe: keys from a file in, bytes out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace yoji::test {

// What a run of the program left.
struct Session {
  std::string output;  // every byte the program wrote
  int code;            // the exit code
  std::size_t writes;  // write calls to the terminal
};

// Runs the built program with standard input from keys_file and standard
// output into a pipe; returns its output and its exit code (-1 when it did
// not exit); writes are not counted.
Session run_built_program(const std::filesystem::path& keys_file);

}  // namespace yoji::test
