// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/fake_console.hpp"

namespace yoji::windows {
namespace {

using test::FakeConsole;
using test::ProcessExit;

struct ShownCase {
  const char* what;
  std::string bytes;
  std::u16string narrow;  // on a console that shows ambiguous-width characters in one cell
  std::u16string wide;    // in two cells
};

TEST(ConsoleOutput, ShowsTheProgramsShiftJisInTheProgramsColumns) {
  const ShownCase cases[] = {
      {"text and control sequences", "\x1b[4;5H ok\x07\r\n", u"\x1b[4;5H ok\x07\r\n",
       u"\x1b[4;5H ok\x07\r\n"},
      {"a kanji", "\x94\xec", u"肥", u"肥"},
      {"half-width katakana", "\xb1", u"ｱ", u"ｱ"},
      {"a star, of ambiguous width", "\x81\x99", u"☆ ", u"☆"},
      {"the frame pieces", "\x86\xa3\x86\xa5", u"──│ ", u"─│"},
      {"a pair Shift-JIS does not define", std::string("\x87\x00", 2), std::u16string(u"〓\0", 2),
       std::u16string(u"〓\0", 2)},
  };
  for (const ShownCase& c : cases) {
    for (const auto ambiguous : {sjis::Ambiguous::Narrow, sjis::Ambiguous::Wide}) {
      FakeConsole console;
      ConsoleSession session(console);
      ConsoleOutput output(console, session, ambiguous);
      output.write(c.bytes);
      ASSERT_EQ(console.text_writes.size(), 1u) << c.what;
      EXPECT_EQ(console.text_writes[0], ambiguous == sjis::Ambiguous::Narrow ? c.narrow : c.wide)
          << c.what;
    }
  }
}

TEST(ConsoleOutput, WritesOncePerWriteAndJoinsAPairSplitBetweenWrites) {
  FakeConsole console;
  ConsoleSession session(console);
  ConsoleOutput output(console, session, sjis::Ambiguous::Wide);
  output.write("a\x94");
  output.write("\xec");
  output.write("\x94");  // a lead byte alone: nothing to show yet
  output.write("\xec\r\n");
  EXPECT_EQ(console.text_writes, (std::vector<std::u16string>{u"a", u"肥", u"肥\r\n"}));
  EXPECT_TRUE(console.byte_writes.empty());
}

TEST(ConsoleOutput, ToAPipeWritesTheRawBytes) {
  FakeConsole console = test::pipes();
  ConsoleSession session(console);
  ConsoleOutput output(console, session, std::nullopt);
  output.write("\x1b[2J\x86\xa3");
  output.write("\x94");
  EXPECT_EQ(console.byte_writes, (std::vector<std::string>{"\x1b[2J\x86\xa3", "\x94"}));
  EXPECT_TRUE(console.text_writes.empty());
}

TEST(ConsoleOutput, AWriteErrorRestoresTheConsoleAndEndsWithOne) {
  for (const bool to_console : {true, false}) {
    FakeConsole console = to_console ? FakeConsole() : test::pipes();
    console.state.input_mode = test::kNewInputMode;  // keys from the console either way
    const ConsoleState found = console.state;
    console.writes_before_failure = 1;
    ConsoleSession session(console);
    ConsoleOutput output(console, session,
                         to_console ? std::optional(sjis::Ambiguous::Narrow) : std::nullopt);
    output.write("first");
    try {
      output.write("second");
      ADD_FAILURE() << "the program went on after a write error";
    } catch (const ProcessExit& exit) {
      EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(console.state, found) << (to_console ? "console" : "pipe");
  }
}

}  // namespace
}  // namespace yoji::windows
