// SPDX-License-Identifier: MIT
#include "shell/program.hpp"

#include "entry/entry_screens.hpp"
#include "pages/pages.hpp"
#include "shell/main_menu.hpp"
#include "shell/screen.hpp"

namespace yoji {

namespace {

// Runs the loop over screen states from the main menu until the program or
// its input ends, telling the observer (if any) of each entry run.
void run_screens(Context& context, JudgementObserver* observer) {
  Screen screen = Screen::Menu;
  try {
    while (screen != Screen::End) {
      switch (screen) {
        case Screen::Menu:
          screen = main_menu(context);
          break;
        case Screen::Preface:
          preface_page(context);
          screen = Screen::Menu;
          break;
        case Screen::EntryRun:
          entry_run(context, observer);
          screen = Screen::Menu;
          break;
        case Screen::Afterword:
          afterword_page(context);
          screen = Screen::End;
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

int run_program(Console& console, Keyboard& keyboard, JudgementObserver* observer) {
  Context context{console, keyboard};
  try {
    run_screens(context, observer);
    console.flush();
  } catch (const WriteError&) {
    return 1;  // the screen cannot be written: end at once; the front end says why
  }
  return 0;
}

int run_program(InputSource& input, OutputSink& output, JudgementObserver* observer) {
  Console console(output);
  Keyboard keyboard(input, console);
  return run_program(console, keyboard, observer);
}

}  // namespace yoji
