// SPDX-License-Identifier: MIT
// yoji-hantei: judges whether a child of one to five is overweight or
// underweight by the standard weight-by-height table.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "shell/program.hpp"
#include "terminal/terminal.hpp"

int main() {
  yoji::start_terminal(STDIN_FILENO);
  yoji::FdInputSource input(STDIN_FILENO);
  yoji::FdOutputSink output(STDOUT_FILENO);
  const int code = yoji::run_program(input, output);
  yoji::restore_terminal();
  if (output.error() != 0) {
    // The screen could not be written (code 1): say why, once, on standard error.
    std::signal(SIGPIPE, SIG_IGN);
    std::fprintf(stderr, "yoji-hantei: cannot write the screen: %s\n",
                 std::strerror(output.error()));
  }
  return code;
}
