// SPDX-License-Identifier: MIT
// The installed yoji-hantei command: the program installed beside it, run
// through the bridge on a UTF-8 terminal and directly on a Shift-JIS one.
#include "sjis-term/bridge/command.hpp"

int main(int argc, char** argv) {
  return sjis_term::run_command(argc, argv, sjis_term::Role::Program);
}
