// yoji-hantei: judges whether a child of one to five is overweight or
// underweight by the standard weight-by-height table.
#include <unistd.h>

#include "entry/keyboard.hpp"
#include "shell/console.hpp"
#include "shell/program.hpp"
#include "terminal/terminal.hpp"

int main() {
  yoji::start_terminal(STDIN_FILENO);
  yoji::FdInputSource input(STDIN_FILENO);
  yoji::FdOutputSink output(STDOUT_FILENO);
  yoji::Console console(output);
  yoji::Keyboard keyboard(input, console);
  const int code = yoji::run_program(console, keyboard);
  yoji::restore_terminal();
  return code;
}
