// SPDX-License-Identifier: MIT
#include "posix_program.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "shell/program.hpp"
#include "terminal/terminal.hpp"

namespace yoji {

int run_posix_program() {
  start_terminal(STDIN_FILENO);
  FdInputSource input(STDIN_FILENO);
  FdOutputSink output(STDOUT_FILENO);
  const int code = run_program(input, output);
  restore_terminal();
  if (output.error() != 0) {
    // The screen could not be written (code 1): say why, once, on standard error.
    std::signal(SIGPIPE, SIG_IGN);
    std::fprintf(stderr, "yoji-hantei: cannot write the screen: %s\n",
                 std::strerror(output.error()));
  }
  return code;
}

}  // namespace yoji
