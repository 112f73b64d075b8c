// SPDX-License-Identifier: MIT
// sjis-term: runs a Shift-JIS console program on a pseudo-terminal and shows
// its screens on a UTF-8 terminal.
#include "sjis-term/bridge/command.hpp"

int main(int argc, char** argv) {
  return sjis_term::run_command(argc, argv, sjis_term::Role::Bridge);
}
