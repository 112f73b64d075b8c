// SPDX-License-Identifier: MIT
// The model of the program's screen: its repaint against the screen that
// the live stream drew, its farewell, and the size notice, each rendered by
// libvterm as a terminal would show them.
#include "sjis-term/screen/screen_model.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "sjis-term/core/console_colors.hpp"
#include "sjis-term/outer_terminal.hpp"

namespace sjis_term {
namespace {

using yoji::sjis::Ambiguous;
using yoji::sjis::ScreenDecoder;

// A UTF-8 terminal of rows x cols that shows ambiguous characters one cell
// wide, and whether it shows its cursor.
class Screen {
 public:
  explicit Screen(int rows = 24, int cols = 80) : screen_(rows, cols) {}

  void feed(std::string_view bytes) {
    screen_.feed(bytes);
    const auto hidden = bytes.rfind("\x1b[?25l");
    const auto shown = bytes.rfind("\x1b[?25h");
    if (hidden != std::string_view::npos || shown != std::string_view::npos) {
      cursor_visible_ =
          shown != std::string_view::npos && (hidden == std::string_view::npos || shown > hidden);
    }
  }
  std::string snapshot() const { return test::snapshot_of(screen_); }
  bool cursor_visible() const { return cursor_visible_; }
  // Returns the text of row (from 1) without the blanks at its end.
  std::string text(int row) const {
    std::string line = screen_.row_text(row);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  std::pair<int, int> cursor() const { return screen_.cursor(); }
  bool default_pen() const { return screen_.pen() == yoji::test::CellStyle{}; }

 private:
  yoji::test::VtermScreen screen_;
  bool cursor_visible_ = true;
};

// Returns the terminal's bytes for the program's, as the bridge shows them:
// the console's colours, then the conversion.
std::string live(std::string_view program, Ambiguous ambiguous = Ambiguous::Narrow) {
  ConsoleColors colors;
  std::string coloured;
  colors.feed(program, coloured);
  ScreenDecoder decoder(ambiguous);
  std::string out;
  decoder.feed(coloured, out);
  return out;
}

// Returns the model after the program's bytes, through the console's colours.
std::unique_ptr<ScreenModel> model_of(std::string_view program) {
  auto model = std::make_unique<ScreenModel>(24, 80);
  ConsoleColors colors;
  std::string coloured;
  colors.feed(program, coloured);
  model->feed(coloured);
  return model;
}

std::string repainted(const ScreenModel& model, Ambiguous ambiguous = Ambiguous::Narrow) {
  return model.repaint(ambiguous);
}

// Returns what the program writes with keys from a pipe.
std::string program_output(std::string_view keys) {
  const std::string command = "printf '" + std::string(keys) + "' | " + YOJI_PROGRAM;
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// What a shell left on the terminal before a repaint.
constexpr std::string_view kShellLines =
    "\x1b[1;33;44m\x1b[5;1H$ fg\r\n[1]+ Stopped    make run\r\n\x1b[4h\x1b[?25l";

TEST(ScreenModel, TheRepaintDrawsTheScreenTheProgramDrew) {
  const std::string program = program_output("21\\r3\\r116.0\\r26.7\\rxx\\r1m0");
  ASSERT_GT(program.size(), 5000u);
  // Where to cut: before every clear of the screen, now and then, and at the end.
  std::vector<std::size_t> cuts = {program.size()};
  for (auto at = program.find("\x1b[2J"); at != std::string::npos;
       at = program.find("\x1b[2J", at + 1))
    cuts.push_back(at);
  for (std::size_t at = 1; at < program.size(); at += 997) cuts.push_back(at);
  for (const std::size_t cut : cuts) {
    const std::string_view prefix = std::string_view(program).substr(0, cut);
    Screen shown;
    shown.feed(live(prefix));
    Screen again;
    again.feed(live(program.substr(0, 3000)));  // another screen of the program's
    again.feed(kShellLines);
    again.feed(repainted(*model_of(prefix)));
    EXPECT_EQ(again.snapshot(), shown.snapshot()) << "after " << cut << " bytes";
  }
}

TEST(ScreenModel, TheRepaintKeepsTheCursorsVisibility) {
  for (const bool visible : {false, true}) {
    Screen again;
    again.feed(kShellLines);
    again.feed("\x1b[?25h");
    again.feed(repainted(*model_of(visible ? "\x1b[?25l\x1b[?25h" : "x\x1b[?25l")));
    EXPECT_EQ(again.cursor_visible(), visible);
  }
}

TEST(ScreenModel, TheRepaintShowsPairsAsTheTerminalShowsThem) {
  // ☆, X, the frame piece ─, then a lead byte the conversion cannot decode (〓).
  using namespace std::string_literals;
  const std::string program = "\x1b[2J\x1b[3;5H\x81\x99X\x86\xa3\x87\x00"s;
  const auto model = model_of(program);
  // On a narrow terminal ☆ is padded and ─ doubled, so that the columns hold.
  Screen narrow;
  narrow.feed(repainted(*model, Ambiguous::Narrow));
  Screen live_narrow;
  live_narrow.feed(live(program));
  EXPECT_EQ(narrow.snapshot(), live_narrow.snapshot());
  // On a wide one each stands alone, as the live stream has it.
  EXPECT_NE(repainted(*model, Ambiguous::Wide).find("\u2606X\u2500\u3013"), std::string::npos)
      << repainted(*model, Ambiguous::Wide).substr(0, 200);
}

TEST(ScreenModel, TheFarewellLeavesTheCursorOnABlankLineBelowTheProgramsScreen) {
  struct Case {
    std::string name;
    std::string program;
    std::pair<int, int> cursor;  // where the cursor ends
  };
  const std::string menu = program_output("");
  std::string full_screen = "\x1b[2J";
  for (int row = 1; row <= 24; ++row) full_screen += "\x1b[" + std::to_string(row) + ";1Hline";
  const Case cases[] = {
      {"the menu", menu, {16, 1}},
      {"lines without positioning", "hello\r\nworld", {3, 1}},
      {"a line ended", "hello\r\n", {2, 1}},
      {"the cursor above the text", "\x1b[10;1Htext\x1b[3;7H\x1b[7m", {11, 1}},
      {"a cleared screen", "\x1b[33m\x1b[10;10Hx\x1b[2J\x1b[5;5H", {1, 1}},
      {"nothing", "", {1, 1}},
      // The last row drawn: the screen scrolls up to give a blank line.
      {"every row", full_screen, {24, 1}},
  };
  for (const auto& c : cases) {
    Screen s;
    s.feed(live(c.program));
    s.feed("\x1b[?25l\x1b[4h");
    s.feed(model_of(c.program)->farewell());
    EXPECT_EQ(s.cursor(), c.cursor) << c.name;
    EXPECT_TRUE(s.default_pen()) << c.name;
    EXPECT_TRUE(s.cursor_visible()) << c.name;
    EXPECT_EQ(s.text(c.cursor.first), "") << c.name;
    // Insert mode is off: a character written over another replaces it.
    s.feed("Z\rY");
    EXPECT_EQ(s.text(c.cursor.first), "Y") << c.name;
  }
  // What the program drew stays: the row above the new line still shows it.
  Screen s;
  s.feed(live(full_screen));
  s.feed(model_of(full_screen)->farewell());
  EXPECT_EQ(s.text(23), "line");
}

TEST(ScreenModel, TheSizeNoticeSaysWhatIsNeededInJapaneseAndEnglish) {
  Screen wide_enough(20, 79);
  wide_enough.feed(kShellLines);
  wide_enough.feed(size_notice(20, 79, Ambiguous::Narrow));
  EXPECT_EQ(wide_enough.text(1),
            "この画面には 80×24 以上の端末が必要です (80x24 needed, this terminal is 79x20)");
  EXPECT_EQ(wide_enough.text(2), "");
  EXPECT_TRUE(wide_enough.default_pen());
  // Too narrow for one line: broken before the English.
  Screen narrow(20, 60);
  narrow.feed(size_notice(20, 60, Ambiguous::Narrow));
  EXPECT_EQ(narrow.text(1), "この画面には 80×24 以上の端末が必要です");
  EXPECT_EQ(narrow.text(2), "(80x24 needed, this terminal is 60x20)");
  for (int row = 3; row <= 20; ++row) EXPECT_EQ(narrow.text(row), "") << row;
}

}  // namespace
}  // namespace sjis_term
