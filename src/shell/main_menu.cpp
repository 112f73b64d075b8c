// SPDX-License-Identifier: MIT
#include "shell/main_menu.hpp"

#include "codec/sjis.hpp"

namespace yoji {

namespace {

// The prompt is last so that the cursor waits just behind it, at column 48.
constexpr ScreenLine kMenuLines[] = {
    {37, {4, 5}, sj<u8" 幼児の「肥満」と「やせ」の新基準 ">}, {37, {7, 10}, sj<u8" 1 まえがき ">},
    {37, {9, 10}, sj<u8" 2 幼児の身長と体重の入力・判定 ">},  {37, {11, 10}, sj<u8" 0 終了 ">},
    {33, {15, 20}, sj<u8" 作業番号を入力して下さい。 ">},
};
constexpr auto kMenu = screen_table<kMenuLines>();

}  // namespace

Screen main_menu(Context& context) {
  for (;;) {
    context.console.clear_screen();
    context.console.show_lines(kMenu);
    switch (context.keyboard.read_key()) {
      case '1':
        return Screen::Preface;
      case '2':
        return Screen::EntryRun;
      case '0':
        return Screen::Afterword;
      default:
        // The bell is only buffered here; it goes out with the redrawn menu when the next read
        // flushes.
        context.console.beep();
    }
  }
}

void end_program(Context& context) {
  // Does not flush; run_program does so after the screen loop returns.
  context.console.clear_screen();
}

}  // namespace yoji
