// SPDX-License-Identifier: MIT
// What the bridge's end-to-end tests share: the command lines that run the
// built sjis-term, and what they look for on the outer terminal (the menu
// in its place, the terminal's modes restored).
#pragma once

#include <string>
#include <vector>

#include "sjis-term/outer_terminal.hpp"

namespace sjis_term::test {

// Returns n blanks.
std::string blanks(int n);

// Returns true when the menu's lines stand at their places and every other cell is blank.
bool shows_menu(const OuterTerminal& t);

// Returns true when the terminal's modes are again those it had before the command started.
bool restored(const OuterTerminal& t);

// Returns argv that runs the built sjis-term with args.
std::vector<std::string> bridge(std::vector<std::string> args);

// Returns argv that runs command with /bin/sh.
std::vector<std::string> shell(const std::string& command);

// The shell's command line of the built sjis-term running the built program.
extern const std::string kBridge;

}  // namespace sjis_term::test
