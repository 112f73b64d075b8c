// SPDX-License-Identifier: MIT
// The console's colours put into the program's attribute sequences.
#include "sjis-term/core/console_colors.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sjis_term {
namespace {

std::string converted(std::string_view bytes) {
  ConsoleColors colors;
  std::string out;
  colors.feed(bytes, out);
  colors.finish(out);
  return out;
}

TEST(ConsoleColors, TheDefaultColoursBecomeTheConsolesAndNothingElseChanges) {
  struct Case {
    std::string_view program;
    std::string_view shown;  // after the start of the stream
  };
  const Case cases[] = {
      // Resets: the console's white on black follows.
      {"\x1b[0m", "\x1b[0;37;40m"},
      {"\x1b[m", "\x1b[0;37;40m"},
      {"\x1b[;1m", "\x1b[;1;37;40m"},
      {"\x1b[39m", "\x1b[39;37m"},
      {"\x1b[49m", "\x1b[49;40m"},
      // A colour the program sets stays its own.
      {"\x1b[37m", "\x1b[37m"},
      {"\x1b[4;37m", "\x1b[4;37m"},
      {"\x1b[7;32m", "\x1b[7;32m"},
      {"\x1b[0;44m", "\x1b[0;44;37m"},
      {"\x1b[0;33;44m", "\x1b[0;33;44m"},
      {"\x1b[0;97;104m", "\x1b[0;97;104m"},
      {"\x1b[0;38;5;3m", "\x1b[0;38;5;3;40m"},
      // 49 here is an argument of 38, not the default background.
      {"\x1b[38;5;49m", "\x1b[38;5;49m"},
      {"\x1b[0;38;2;1;2;49m", "\x1b[0;38;2;1;2;49;40m"},
      {"\x1b[0;48:5:1m", "\x1b[0;48:5:1;37m"},
      // Not SGR: unchanged.
      {"\x1b[2J\x1b[4;5H\x1b[?25h\x1b[4l", "\x1b[2J\x1b[4;5H\x1b[?25h\x1b[4l"},
      {"\x1b[?0m", "\x1b[?0m"},
      {"\x1b[0 m", "\x1b[0 m"},
      {"\0337\0338\033\033[0m", "\0337\0338\033\033[0;37;40m"},
      // Text and Shift-JIS around sequences pass as they are.
      {"\x81\x99\x1b[0m\x82\xa0 \x07", "\x81\x99\x1b[0;37;40m\x82\xa0 \x07"},
      // A sequence broken by a control byte passes as it came.
      {"\x1b[0\n1m", "\x1b[0\n1m"},
      // Held at the end of the stream: passed unchanged.
      {"ab\x1b[0", "ab\x1b[0"},
      {"ab\x1b", "ab\x1b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(converted(c.program), std::string(ConsoleColors::kStart) + std::string(c.shown))
        << c.program;
  }
  EXPECT_EQ(converted(""), "");
  // A sequence too long to follow passes unchanged.
  const std::string long_one = "\x1b[" + std::string(100, '1') + "m";
  EXPECT_EQ(converted(long_one), std::string(ConsoleColors::kStart) + long_one);
}

TEST(ConsoleColors, ASequenceSplitAnywhereComesOutTheSame) {
  const std::string program = "\x1b[2J\x1b[0m\x1b[4;5H\x82\xa0\x1b[7;32mX\x1b[m\x1b[49m";
  const std::string whole = converted(program);
  for (std::size_t cut = 0; cut <= program.size(); ++cut) {
    ConsoleColors colors;
    std::string out;
    colors.feed(std::string_view(program).substr(0, cut), out);
    colors.feed(std::string_view(program).substr(cut), out);
    colors.finish(out);
    EXPECT_EQ(out, whole) << cut;
  }
}

}  // namespace
}  // namespace sjis_term
