// SPDX-License-Identifier: MIT
// The three ways sjis-term runs: the bridge, the filter, and the program run
// directly on a terminal that needs no conversion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sjis-term/bridge/launcher.hpp"
#include "sjis-term/core/command_line.hpp"

namespace sjis_term {

// Runs argv through launcher on a pseudo-terminal of this terminal's size
// (at least 80x24) and relays both directions until the program ends, with
// job control, repaints and the size notice. The outer terminal is in raw
// mode meanwhile and left fit for a shell on every way out. Returns the
// program's exit code, 128 + the signal that ended it, 126/127 when it could
// not be started, 1 when the log, the pseudo-terminal or the screen fails
// (after saying why on standard error, as name); ends by a signal that means
// nothing to it, as that signal would.
int run_bridge(const Options& options, const std::vector<std::string>& argv, Launcher& launcher,
               std::string_view name);

// Converts standard input (the program's bytes) to standard output (the
// terminal's), in the console's colours unless options say otherwise.
// Returns 0, or 1 after saying why on standard error, as name, when standard
// output fails.
int run_filter(const Options& options, std::string_view name);

// Replaces this process with argv on this terminal, unconverted. Returns
// only when that fails, with 126 or 127.
int run_directly(const std::vector<std::string>& argv);

}  // namespace sjis_term
