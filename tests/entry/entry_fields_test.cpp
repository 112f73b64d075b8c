// SPDX-License-Identifier: MIT
// The entry fields: number parsing, range checks, asking again.
#include "entry/entry_fields.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scripted_keyboard.hpp"

namespace yoji {
namespace {

// Checks the two number parsers on tables of texts, then runs ask_integer and ask_decimal on
// scripted keys and compares the values returned and, in most cases, the bytes written. A refused
// answer makes the field write its whole attempt again, so the expected output is one fixed string
// repeated once per attempt. Bytes beyond a field's limit stay unread, and several tests follow
// what becomes of them.
const std::string E = "\x1b";

// The whole text must be one number: blanks may stand around it and after the minus sign, so "- 7"
// is -7, but "1 2" gives nothing.
TEST(ParseIntegerText, AcceptsDigitsWithBlanksAndSign) {
  struct Case {
    std::string text;
    std::optional<long long> expected;
  };
  // clang-format off
  const Case cases[] = {
      {"1", 1},       {"01", 1},     {" 2", 2},      {"2 ", 2},     {"-1", -1},
      {"- 7", -7},    {"\t3\r", 3},  {"03", 3},      {"12", 12},    {"", std::nullopt},
      {"  ", std::nullopt},          {"-", std::nullopt},           {"+5", std::nullopt},
      {"1.5", std::nullopt},         {".5", std::nullopt},          {"a1", std::nullopt},
      {"1a", std::nullopt},          {"1 2", std::nullopt},         {"5-", std::nullopt},
      {"\x82\x50", std::nullopt},  // full-width 1
      {"--1", std::nullopt},
      {"99999999999999999999", std::nullopt},  // beyond any integer
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(parse_integer_text(c.text), c.expected) << '"' << c.text << '"';
}

// Reading stops where the number can no longer go on, so "1.2.3" gives 1.2 and "1e+" gives 1. A
// percent sign divides by 100 and ends the number, which makes "1%e5" 0.01. Leading spaces are
// skipped but a tab is not. Exponents beyond 99 either way are refused even where a double could
// hold the value, while leading zeros in an exponent do no harm.
TEST(ParseDecimalText, ReadsTheDecimalAtTheStart) {
  struct Case {
    std::string text;
    std::optional<double> expected;
  };
  // clang-format off
  const Case cases[] = {
      {"70.1", 70.1},        {"117.5", 117.5},    {"100", 100.0},     {"100cm", 100.0},
      {"1e2", 100.0},        {"10000%", 100.0},   {"7.01e1", 70.1},   {"7 0", 7.0},
      {"12.5a", 12.5},       {"12.5ab", 12.5},    {".5", 0.5},        {"5.", 5.0},
      {"+3", 3.0},           {"-3.5", -3.5},      {"  9.25", 9.25},   {"1.2.3", 1.2},
      {"1e", 1.0},           {"1e+", 1.0},        {"2E-1", 0.2},      {"1e99", 1e99},
      {"1e-99", 1e-99},      {"1e0000002", 100.0}, {"17.88", 17.88},   {"070.50", 70.5},
      {"1%e5", 0.01},        {"0.1e1x", 1.0},
      {"", std::nullopt},    {"abc", std::nullopt},  {".", std::nullopt},  {"-", std::nullopt},
      {"+.", std::nullopt},  {"\t1", std::nullopt},  {"- 1", std::nullopt},
      {"1e100", std::nullopt},  {"1e-100", std::nullopt},
      {"1234567890123456789012345", 1234567890123456789012345.0},  // 25 bytes
      {"12345678901234567890123456", std::nullopt},                // 26 bytes
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(parse_decimal_text(c.text), c.expected) << '"' << c.text << '"';
}

// EXPECT_EQ allows no tolerance here, so a result one bit away from the literal fails.
TEST(ParseDecimalText, GivesTheNearestDouble) {
  // Digit-by-digit arithmetic gets these wrong; the nearest double is unique.
  EXPECT_EQ(parse_decimal_text("0.3"), 0.3);
  EXPECT_EQ(parse_decimal_text("70.09"), 70.09);
  EXPECT_EQ(parse_decimal_text("117.51"), 117.51);
  EXPECT_EQ(parse_decimal_text("1.99"), 1.99);
  EXPECT_EQ(parse_decimal_text("2515%"), 25.15);
  EXPECT_EQ(parse_decimal_text("0.1715e2"), 17.15);
}

using Fixture = test::ScriptedKeyboard;

// The bytes of one attempt at a field: blank, bell, the entry sequences around the line.
std::string attempt(const std::string& at, int width) {
  // The blanks wipe the previous answer and move the cursor, so the position is sent a second time
  // before the bell.
  return E + "[" + at + "H" + std::string(static_cast<std::size_t>(width), ' ') + E + "[" + at +
         "H\x07" + E + "[?25h\n" + E + "[4l";
}

TEST(AskInteger, AsksAgainUntilTheAnswerFits) {
  // The answers are out of range, not a number, empty, negative and then accepted, which makes
  // five attempts. " 2" fits because a field of width 1 takes two bytes.
  Fixture f("3\r1a\r\r-1\r 2\r");
  EXPECT_EQ(ask_integer(f.context, {19, 48}, 1, 1, 2), 2);
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += attempt("19;48", 1);
  EXPECT_EQ(f.output(), expected);
}

TEST(AskInteger, TakesAtMostWidthPlusOneBytes) {
  // "1 x": the text is "1 ", the rest waits in the buffer for the next field.
  Fixture f("1 x\r4\r");
  EXPECT_EQ(ask_integer(f.context, {19, 48}, 1, 1, 2), 1);
  // The typed CR reaches the buffer as CR and LF.
  EXPECT_EQ(f.keyboard.input_buffer(), "x\r\n");
  EXPECT_EQ(ask_integer(f.context, {17, 50}, 1, 1, 5), 4);  // its flush discards the rest
  // "12" is taken whole and is out of range.
  Fixture g("12\r2\r");
  EXPECT_EQ(ask_integer(g.context, {19, 48}, 1, 1, 2), 2);
  EXPECT_EQ(g.output(), attempt("19;48", 1) + attempt("19;48", 1));
}

TEST(AskDecimal, ChecksTheRangeInclusively) {
  struct Case {
    std::string keys;
    double expected;
    int attempts;
  };
  // Width 5 takes six bytes, so "117.500" is read as "117.50" and still meets the upper limit.
  const Case height[] = {
      {"70.1\r", 70.1, 1},          {"117.5\r", 117.5, 1},   {"70.09\r70.1\r", 70.1, 2},
      {"117.51\r100\r", 100.0, 2},  {"117.500\r", 117.5, 1}, {"100cm\r", 100.0, 1},
      {"abc\r70\r1e2\r", 100.0, 3},
  };
  for (const Case& c : height) {
    Fixture f(c.keys);
    EXPECT_EQ(ask_decimal(f.context, {19, 48}, 5, 70.1, 117.5), c.expected) << c.keys;
    std::string expected;
    for (int i = 0; i < c.attempts; ++i) expected += attempt("19;48", 5);
    EXPECT_EQ(f.output(), expected) << c.keys;
  }
  // Width 4 takes five bytes, so "12.345" is cut to "12.34" and not rounded.
  const Case weight[] = {
      {"2\r", 2.0, 1},
      {"35\r", 35.0, 1},
      {"1.99\r35.01\r12.25\r", 12.25, 3},
      {"12.345\r", 12.34, 1},
  };
  for (const Case& c : weight) {
    Fixture f(c.keys);
    EXPECT_EQ(ask_decimal(f.context, {17, 50}, 4, 2.0, 35.0), c.expected) << c.keys;
  }
}

TEST(AskDecimal, LeavesTheRestOfAnOverlongLine) {
  Fixture f("12.5ab\r");
  // The five bytes taken are "12.5a", which parse as 12.5. The b, CR and LF remain as the next
  // keys.
  EXPECT_EQ(ask_decimal(f.context, {17, 50}, 4, 2.0, 35.0), 12.5);
  EXPECT_EQ(f.keyboard.read_key(), 98);
  EXPECT_EQ(f.keyboard.read_key(), 13);
  EXPECT_EQ(f.keyboard.read_key(), 10);
}

TEST(AskInteger, EndOfInputEndsTheField) {
  // 3 is out of range, so a second attempt starts and finds no keys. The exception is what ends
  // the asking.
  Fixture f("3\r");
  EXPECT_THROW(ask_integer(f.context, {19, 48}, 1, 1, 2), EndOfInput);
}

}  // namespace
}  // namespace yoji
