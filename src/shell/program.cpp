// SPDX-License-Identifier: MIT
#include "shell/program.hpp"

#include "entry/entry_screens.hpp"
#include "pages/pages.hpp"
#include "shell/main_menu.hpp"

namespace yoji {

namespace {

// Runs the loop over screen states from the main menu until the program or
// its input ends.
void run_screens(Context& context) {
  Screen screen = Screen::Menu;
  try {
    while (screen != Screen::End) {
      switch (screen) {
        case Screen::Menu:
          screen = main_menu(context);
          break;
        case Screen::Preface:
          screen = preface_page(context);
          break;
        case Screen::EntryRun:
          screen = entry_run(context);
          break;
        case Screen::Afterword:
          screen = afterword_page(context);
          break;
        case Screen::End:
          break;
      }
    }
    end_program(context);
  } catch (const EndOfInput&) {
    // Input ended while the program waited: end at once, writing nothing more.
  }
}

}  // namespace

int run_program(Console& console, Keyboard& keyboard) {
  Context context{console, keyboard};
  try {
    run_screens(context);
    console.flush();
  } catch (const WriteError&) {
    return 1;  // the screen cannot be written: end at once; the front end says why
  }
  return 0;
}

int run_program(InputSource& input, OutputSink& output) {
  Console console(output);
  Keyboard keyboard(input, console);
  return run_program(console, keyboard);
}

}  // namespace yoji
