// SPDX-License-Identifier: MIT
#include "terminal/console.hpp"

#include "support/string_io.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace yoji {
namespace {

// Compares the bytes a Console produces with literal control sequences, so a changed byte fails a
// test even where a terminal would draw the same picture. Most tests pass an operation to
// bytes_of, which runs it on a new console over an in-memory sink, flushes, and returns the text.
// The decimal tests call format_decimal directly, against tables and the C library's printer. The
// screen table is checked twice: its layout at compile time, its drawing at run time.
const std::string E = "\x1b";

// Returns the bytes that op writes on a fresh console.
std::string bytes_of(const std::function<void(Console&)>& op) {
  StringSink sink;
  Console console(sink);
  op(console);
  // The console holds its bytes until it is flushed, so without this call the short outputs
  // compared here would still be missing from sink.text.
  console.flush();
  return sink.text;
}

TEST(ConsolePrimitives, WriteTheirExactBytes) {
  struct Case {
    const char* name;
    std::function<void(Console&)> op;
    std::string expected;
  };
  // The pairs of neighbouring cases fix the short forms: a cursor count of 1 is left out, and (0,
  // 0) gives a bare "[H", but a single zero coordinate is written out. put_char sends a value
  // above one byte high byte first, so 0x8140 becomes 81 40. The text with a NUL is given with its
  // length, 4, because a plain C string would end after two bytes.
  const Case cases[] = {
      {"move_cursor(0, 0)", [](Console& c) { c.move_cursor(0, 0); }, E + "[H"},
      {"move_cursor(3, 0)", [](Console& c) { c.move_cursor(3, 0); }, E + "[3;0H"},
      {"move_cursor(0, 5)", [](Console& c) { c.move_cursor(0, 5); }, E + "[0;5H"},
      {"move_cursor(19, 48)", [](Console& c) { c.move_cursor(19, 48); }, E + "[19;48H"},
      {"move_cursor(-1, 2)", [](Console& c) { c.move_cursor(-1, 2); }, E + "[-1;2H"},
      {"cursor_down(1)", [](Console& c) { c.cursor_down(1); }, E + "[B"},
      {"cursor_down(3)", [](Console& c) { c.cursor_down(3); }, E + "[3B"},
      {"cursor_left(1)", [](Console& c) { c.cursor_left(1); }, E + "[D"},
      {"cursor_left(2)", [](Console& c) { c.cursor_left(2); }, E + "[2D"},
      {"clear_screen", [](Console& c) { c.clear_screen(); }, E + "[2J"},
      {"set_attributes(33)", [](Console& c) { c.set_attributes(33); }, E + "[33m"},
      {"set_attributes(0)", [](Console& c) { c.set_attributes(0); }, E + "[0m"},
      {"set_attributes([7, 32])",
       [](Console& c) {
         c.set_attributes({7, 32});
       },
       E + "[7;32m"},
      {"set_attributes([5, 31])",
       [](Console& c) {
         c.set_attributes({5, 31});
       },
       E + "[5;31m"},
      {"beep", [](Console& c) { c.beep(); }, "\x07"},
      {"put_char(27)", [](Console& c) { c.put_char(27); }, "\x1b"},
      {"put_char(0x8140)", [](Console& c) { c.put_char(0x8140); }, "\x81\x40"},
      {"write_spaces(0)", [](Console& c) { c.write_spaces(0); }, ""},
      {"write_spaces(3)", [](Console& c) { c.write_spaces(3); }, "   "},
      {"write_item(-5)", [](Console& c) { c.write_item(-5LL); }, "-5"},
      {"write_item(0)", [](Console& c) { c.write_item(0LL); }, "0"},
      {"write_item(symbol)", [](Console& c) { c.write_item(Symbol{"Boy"}); }, "Boy"},
      {"write_item(text with NUL)",
       [](Console& c) { c.write_item(std::string_view("(\x87\x00)", 4)); },
       std::string("(\x87\x00)", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(bytes_of(c.op), c.expected) << c.name;
}

TEST(ConsolePrimitives, FixedSequencesStartWithEscape) {
  const std::function<void(Console&)> sequences[] = {
      [](Console& c) { c.after_entry_sequence(); },
      [](Console& c) { c.before_entry_sequence(); },
      [](Console& c) { c.startup_sequence(); },
      [](Console& c) { c.closing_sequence(); },
  };
  for (const auto& op : sequences) {
    const std::string bytes = bytes_of(op);
    // Three bytes are the shortest sequence: escape, bracket, final byte. The assertion ends the
    // test on shorter output, since back() on an empty string is undefined.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 2), E + "[");
    // A complete control sequence: a final byte and nothing after it.
    EXPECT_GE(bytes.back(), 0x40);
    EXPECT_LE(bytes.back(), 0x7E);
    EXPECT_EQ(bytes.find("?25l"), std::string::npos) << "the cursor is never hidden";
  }
}

TEST(DecimalFormat, FollowsItsFiveSteps) {
  struct Case {
    double value;
    const char* expected;
  };
  // The number is scaled by 10^8, rounded, and stripped of trailing zeros down to one decimal.
  // 1e10 scales to 10^18, below 2^64 (about 1.8 * 10^19), and stays in fixed form; 1e12 scales to
  // 10^20 and takes the exponent form. 0.000000001 scales to 0.1, which would round to zero and
  // lose the value. Negative zero loses its sign, and values that are not finite become ten
  // asterisks.
  const Case cases[] = {
      {100, "100.0"},
      {70.1, "70.1"},
      {117.5, "117.5"},
      {2, "2.0"},
      {35, "35.0"},
      {0, "0.0"},
      {-0.0, "0.0"},
      {12.25, "12.25"},
      {17.88, "17.88"},
      {-5.5, "-5.5"},
      {0.123456789, "0.12345679"},  // rounded to 8 decimals
      {0.000000005, "0.00000001"},  // rounds up to the last decimal kept
      {1.0 / 3.0, "0.33333333"},
      {0.000000001, "1.0000000e-09"},  // "0.0" for a nonzero value: exponent form
      {1e10, "10000000000.0"},
      {1e12, "1.0000000e+12"},
      {1.8446744073709552e11, "1.8446744e+11"},  // magnitude times 10^8 reaches 2^64
      {std::numeric_limits<double>::infinity(), "**********"},
      {-std::numeric_limits<double>::infinity(), "**********"},
      {std::nan(""), "**********"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_decimal(c.value), c.expected) << c.value;
}

// A denominator of 512 is a power of two, so a double holds these values exactly and the tie is
// real. 1/512 scaled by 10^8 is 195312.5 and goes to the even 195312; 3/512 gives 585937.5 and
// goes to 585938. Rounding halves up would fail the first case, and cutting them off would fail
// the second.
TEST(DecimalFormat, RoundsExactHalvesToEven) {
  struct Case {
    double value;
    const char* expected;
  };
  // Each value is a binary fraction whose ninth decimal is exactly 5.
  const Case cases[] = {
      {1.0 / 512, "0.00195312"},          // 0.001953125: 2 kept
      {3.0 / 512, "0.00585938"},          // 0.005859375: 7 rounded up
      {-5.0 / 512, "-0.00976562"},        // -0.009765625
      {100 + 1.0 / 512, "100.00195312"},  // 100.001953125
  };
  for (const Case& c : cases) EXPECT_EQ(format_decimal(c.value), c.expected) << c.value;
}

// Returns what the C library's "%.8f" gives for value, trimmed as format_decimal
// trims it: the reference for values of magnitude from 10^-8 to 10^11.
std::string c_library_decimal(double value) {
  // The longest text in the reference range, such as -99999999999.99999999, takes 21 characters
  // and the terminator.
  char text[64];
  std::snprintf(text, sizeof text, "%.8f", value);
  // The loop that follows needs no check for an empty string: "%.8f" puts a point before the
  // decimals, and the loop stops there at the latest.
  std::string s(text);
  while (s.back() == '0') s.pop_back();
  // 100 prints as "100.00000000", is cut to "100." and gets one zero back: "100.0".
  if (s.back() == '.') s.push_back('0');
  return s;
}

TEST(DecimalFormat, MatchesTheCLibraryPrinter) {
  // Every two-decimal figure a screen can show, then doubles of every size
  // the fixed form takes, from a fixed seed.
  for (int hundredths = 1; hundredths <= 30000; ++hundredths) {
    // One division gives the double nearest to the two-decimal figure; adding 0.01 repeatedly
    // would drift away from it.
    const double value = hundredths / 100.0;
    ASSERT_EQ(format_decimal(value), c_library_decimal(value)) << hundredths;
  }
  std::mt19937_64 random(20261220);
  // The bounds keep values in fixed form: 10^-7 is still ten units of the last decimal, and 10^11
  // scales to 10^19, below 2^64.
  std::uniform_real_distribution<double> exponent(-7.0, 11.0);
  for (int i = 0; i < 200000; ++i) {
    // Drawing the exponent rather than the value gives each power of ten an equal share; a uniform
    // value would almost never be small. Odd rounds are negative.
    const double value = std::pow(10.0, exponent(random)) * (i % 2 == 0 ? 1 : -1);
    // Hexadecimal output shows the exact double, so a failing value can be reproduced without
    // rounding.
    ASSERT_EQ(format_decimal(value), c_library_decimal(value)) << std::hexfloat << value;
  }
}

// The array is a template argument below, so it needs static storage. Its lines cover a single
// attribute, a pair of attributes and an empty text.
constexpr ScreenLine kTableLines[] = {
    {37, {2, 3}, "ab"},
    {{4, 37}, {5, 6}, ""},
    {0, {7, 8}, "xyz"},
};
constexpr auto kTable = screen_table<kTableLines>();
// The texts are joined without separators: 2 + 0 + 3 = 5 bytes. The empty second line adds
// nothing, so the third starts at offset 2.
static_assert(kTable.texts.size() == 5 && kTable.lines.size() == 3);
static_assert(kTable.lines[2].offset == 2 && kTable.lines[2].size == 3);
static_assert(kTable.lines[1].attribute == Attribute{4, 37});
static_assert(FixedText<4>("abc").view() == "abc" && FixedText<3>("").view().empty());

// The line with the empty text still sends its attribute and position, so the table can be used to
// set the terminal's state without drawing.
TEST(ScreenTable, DrawsEachLineWithShowAtInTableOrder) {
  EXPECT_EQ(bytes_of([](Console& c) { c.show_lines(kTable); }),
            E + "[37m" + E + "[2;3Hab" + E + "[4;37m" + E + "[5;6H" + E + "[0m" + E + "[7;8Hxyz");
}

TEST(ShowAt, SetsAttributeThenPositionThenWritesItems) {
  using namespace std::string_view_literals;
  EXPECT_EQ(bytes_of([](Console& c) {
              // Items follow one another with no separator, and the double goes through the
              // decimal format: 100.5 has no padding zeros.
              c.show_at(0, {10, 10}, {"\x20\x90\x67\x92\xb7"sv, 100.5, " cm"sv});
            }),
            E + "[0m" + E + "[10;10H" + "\x20\x90\x67\x92\xb7" + "100.5" + " cm");
  EXPECT_EQ(bytes_of([](Console& c) {
              c.show_at({5, 33}, {1, 2}, 3LL);
            }),
            E + "[5;33m" + E + "[1;2H3");
}

TEST(BlankArea, BlanksEachLineWithAttributeZero) {
  // The attribute is sent once, before the first row, and holds for the whole area. A cell is two
  // columns wide, so 26 cells are 52 spaces; 6 rows from row 14 end at row 19.
  std::string expected = E + "[0m";
  for (int row = 14; row <= 19; ++row)
    expected += E + "[" + std::to_string(row) + ";15H" + std::string(52, ' ');
  EXPECT_EQ(bytes_of([](Console& c) { c.blank_area({14, 15}, 6, 26); }), expected);
}

// The top side, the right side downwards, the left side downwards, the bottom.
TEST(StarFrame, DrawsSidesInOrderAndNothingBelowThreeRowsOrCells) {
  const std::string corner = "\x81\x99", across = "\x86\xA3", down = "\x86\xA5";
  // A piece is two columns wide and leaves the cursor to its right; one down and two left puts it
  // directly under the piece just drawn.
  const std::string step = E + "[B" + E + "[2D";
  struct Case {
    int attribute;
    Position position;
    int rows;
    int cells;
    std::string expected;
  };
  // In the first case the top is two corners around 5 - 2 = 3 pieces, and each side has 4 - 2 = 2
  // pieces. The left side starts with its own cursor move to row 4, and its last step leads to the
  // bottom corner. Frames that are too small send nothing, not even the attribute.
  const Case cases[] = {
      // 4 rows, 5 cells at (3, 0): h = 3, v = 2.
      {33,
       {3, 0},
       4,
       5,
       E + "[33m" + E + "[3;0H" + corner + across + across + across + corner + step + down + step +
           down + step + E + "[4;0H" + down + step + down + step + corner + across + across +
           across + corner},
      // The smallest frame: one vertical piece on each side.
      {36,
       {1, 1},
       3,
       3,
       E + "[36m" + E + "[1;1H" + corner + across + corner + step + down + step + E + "[2;1H" +
           down + step + corner + across + corner},
      {37, {1, 1}, 2, 39, ""},
      {37, {1, 1}, 23, 2, ""},
      {37, {1, 1}, 0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes_of([&](Console& console) {
                console.draw_star_frame(c.attribute, c.position, c.rows, c.cells);
              }),
              c.expected)
        << c.rows << " rows, " << c.cells << " cells";
  }
}

TEST(ConsoleBuffer, HandsAllBytesToTheSinkInOneWrite) {
  StringSink sink;
  Console console(sink);
  console.clear_screen();
  console.show_at(37, {4, 5}, std::string_view("abc"));
  console.beep();
  // A console that passed each operation straight on would already have counted several writes
  // here.
  EXPECT_EQ(sink.writes, 0u);
  console.flush();
  EXPECT_EQ(sink.writes, 1u);
  EXPECT_EQ(sink.text, E + "[2J" + E + "[37m" + E + "[4;5Habc\x07");
  console.flush();  // nothing pending: no empty write
  EXPECT_EQ(sink.writes, 1u);
}

}  // namespace
}  // namespace yoji
