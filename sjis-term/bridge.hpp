// SPDX-License-Identifier: MIT
// The edge of sjis-term: the outer terminal, the pseudo-terminal the program
// runs on, and the relays of bytes through the conversion, the console's
// colours and the model of the program's screen.
#pragma once

#include <string>
#include <vector>

#include "command_line.hpp"

namespace sjis_term {

// Runs argv on a pseudo-terminal of this terminal's size (at least 80x24)
// and relays both directions until the program ends, with job control,
// repaints and the size notice. The outer terminal is in raw mode meanwhile
// and left fit for a shell on every way out. Returns the program's exit
// code, 128 + the signal that ended it, 126/127 when it could not be
// started, 1 when the log cannot be written; ends by a signal that means
// nothing to it, as that signal would. beside is program_beside_this():
// when argv[0] names that file, the bridge runs it from its own copy of the
// program's code, without a second exec.
int run_bridge(const Options& options, const std::vector<std::string>& argv,
               const std::string& beside);

// Converts standard input (the program's bytes) to standard output (the
// terminal's), in the console's colours unless options say otherwise.
// Returns 0, or 1 when standard output fails.
int run_filter(const Options& options);

// Replaces this process with argv on this terminal, unconverted. Returns
// only when that fails, with 126 or 127.
int run_directly(const std::vector<std::string>& argv);

// Returns the path of the yoji-hantei installed beside this executable, or
// an empty string when there is none.
std::string program_beside_this();

}  // namespace sjis_term
