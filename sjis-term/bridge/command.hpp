// SPDX-License-Identifier: MIT
// The two commands of the bridge: sjis-term, which runs the Shift-JIS program
// it is given on a pseudo-terminal and shows its screens on a UTF-8 terminal,
// and the installed yoji-hantei, which runs the program installed beside it.
// Each has its own main, which says which it is.
#pragma once

namespace sjis_term {

enum class Role {
  Bridge,   // sjis-term [options] program [arguments]
  Program,  // yoji-hantei [options]: the program beside it, through the bridge
};

// Runs the command of role on the command line argv; returns its exit code.
int run_command(int argc, char** argv, Role role);

}  // namespace sjis_term
