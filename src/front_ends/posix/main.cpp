// yoji-hantei: judges whether a child of one to five is overweight or
// underweight by the standard weight-by-height table.
#include <unistd.h>

#include "shell/program.hpp"
#include "terminal/terminal.hpp"

int main() {
  yoji::start_terminal(STDIN_FILENO);
  yoji::FdInputSource input(STDIN_FILENO);
  yoji::FdOutputSink output(STDOUT_FILENO);
  const int code = yoji::run_program(input, output);
  yoji::restore_terminal();
  return code;
}
