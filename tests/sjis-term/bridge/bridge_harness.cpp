// SPDX-License-Identifier: MIT
#include "sjis-term/bridge/bridge_harness.hpp"

#include <string_view>

namespace sjis_term::test {
namespace {

// The menu's five lines: row, column, text.
struct Placed {
  int row;
  int col;
  std::string_view text;
};
constexpr Placed kMenu[] = {
    {4, 5, " 幼児の「肥満」と「やせ」の新基準 "},
    {7, 10, " 1 まえがき "},
    {9, 10, " 2 幼児の身長と体重の入力・判定 "},
    {11, 10, " 0 終了 "},
    {15, 20, kMenuPrompt},
};

}  // namespace

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

bool shows_menu(const OuterTerminal& t) {
  for (int row = 1; row <= 24; ++row) {
    const Placed* line = nullptr;
    for (const auto& l : kMenu) {
      if (l.row == row) line = &l;
    }
    if (line == nullptr) {
      if (t.row_text(row) != blanks(80)) return false;
      continue;
    }
    // Width counts screen columns, not bytes: " 1 まえがき " is 16 bytes of UTF-8 but 12 columns, so
    // from column 10 its text ends before column 22.
    const int width = static_cast<int>(OuterTerminal::display_width(line->text));
    const int after = line->col + width;
    // The three slices cover the whole row, here 9 + 12 + 59 = 80 columns, so stray text on either
    // side also fails.
    if (t.text_at(row, 1, line->col - 1) != blanks(line->col - 1) ||
        t.text_at(row, line->col, width) != line->text ||
        t.text_at(row, after, 81 - after) != blanks(81 - after)) {
      return false;
    }
  }
  return true;
}

bool restored(const OuterTerminal& t) {
  const termios now = t.modes();
  const termios& before = t.initial_modes();
  // Of the control characters only VMIN and VTIME are compared; a change to another one goes
  // unnoticed.
  return now.c_iflag == before.c_iflag && now.c_oflag == before.c_oflag &&
         now.c_lflag == before.c_lflag && now.c_cflag == before.c_cflag &&
         now.c_cc[VMIN] == before.c_cc[VMIN] && now.c_cc[VTIME] == before.c_cc[VTIME];
}

std::vector<std::string> bridge(std::vector<std::string> args) {
  args.insert(args.begin(), SJIS_TERM);
  return args;
}

std::vector<std::string> shell(const std::string& command) {
  return {"/bin/sh", "-c", command};
}

// Initialised at run time, so static initialisers in other files must not rely on it.
const std::string kBridge = std::string(SJIS_TERM) + " " + YOJI_PROGRAM;

}  // namespace sjis_term::test
