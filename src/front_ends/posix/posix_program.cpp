// SPDX-License-Identifier: MIT
#include "front_ends/posix/posix_program.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "shell/program.hpp"
#include "terminal_posix/terminal.hpp"

namespace yoji {

int run_posix_program() {
  take_pipe_errors_until_exit();
  TerminalSession session(STDIN_FILENO, RawMode::Keys);
  guard_terminal(session);
  FdInputSource input(STDIN_FILENO, session.on_terminal());
  FdOutputSink output(STDOUT_FILENO);
  const int code = run_program(input, output);
  TerminalSession::restore_active();
  if (output.error() != 0) {
    // The screen could not be written (code 1): say why, once, on standard
    // error (a reader that has gone there too is an error, not a signal).
    std::fprintf(stderr, "yoji-hantei: cannot write the screen: %s\n",
                 std::strerror(output.error()));
  }
  return code;
}

}  // namespace yoji
