// The four questions: what each draws, which answers it takes and stores.
#include "entry/questions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "entry/entry_fields.hpp"
#include "terminal/keyboard.hpp"
#include "codec/sjis.hpp"
#include "support/string_io.hpp"

namespace yoji {
namespace {

std::string at(std::string_view attribute, int row, int column, std::string_view text = {}) {
  return "\x1b[" + std::string(attribute) + "m\x1b[" + std::to_string(row) + ";" +
         std::to_string(column) + "H" + std::string(text);
}

std::string cursor(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// One attempt of a field, from its blanks to the end of the typed line.
std::string attempt(int row, int column, int width) {
  // The blanks wipe the previous answer, and the second cursor move returns to the field's start.
  // The bell belongs to every attempt, the first included, and the typed keys are not part of the
  // expected output.
  return cursor(row, column) + std::string(static_cast<std::size_t>(width), ' ') + cursor(row, column) +
         "\a\x1b[?25h\n\x1b[4l";
}

// The lines of each question, before its field.
std::string question_lines(int n) {
  switch (n) {
    case 1:
      return at("33", 14, 15, sj<u8"Ｑ. 幼児の性別を入力して下さい。">) +
             at("36", 16, 31, sj<u8" 男の子=====>1">) + at("36", 17, 31, sj<u8" 女の子=====>2">) +
             at("0", 19, 28, sj<u8"番号をどうぞ－－＞（  ） ">);
    case 2:
      return at("33", 14, 28, sj<u8"Ｑ. おいくつになります？">) +
             at("0", 17, 28, sj<u8" お歳をどうぞ－－＞（  ） 歳">);
    case 3:
      return at("33", 14, 15, sj<u8"Ｑ. お子さんの身長は？">) +
             at("0", 19, 29, sj<u8" 身長の入力(㌢)-->(     )CM">);
    default:
      // The length 2 is passed because the second byte is zero, which would otherwise end the
      // string early.
      return at("33", 14, 27, sj<u8"Ｑ. お子さんの体重は？">) +
             at("0", 17, 28, sj<u8" 体重の入力(">) + std::string("\x87\x00", 2) + ")---->(     )KG";
  }
}

struct Field {
  int row, column, width;
};
// Indexed by question number minus 1. The column falls inside the drawn parentheses: in question 3
// the text starts at column 29 and 19 bytes precede the blanks, so the field is at 48.
constexpr Field kFields[] = {{19, 48, 1}, {17, 50, 1}, {19, 48, 5}, {17, 50, 4}};

struct Asked {
  std::string output;
  Entry entry;
};

// Runs one question on its own in-memory console and keyboard. The flush must come before the sink
// is read, so that the output is complete.
Asked ask(int n, std::string keys) {
  StringSink sink;
  Console console(sink);
  StringSource source(std::move(keys));
  Keyboard keyboard(source, console);
  Asked asked;
  Context context{console, keyboard};
  asked.entry = Entry{Sex::Girl, -1, -1.0, -1.0};  // nothing answered yet
  ask_question(context, n, asked.entry);
  console.flush();
  asked.output = sink.text;
  return asked;
}

// Returns the bytes of question n answered after `attempts` attempts.
std::string asked_bytes(int n, int attempts) {
  // The question is drawn once and only the field repeats; attempts counts the accepted answer
  // too.
  std::string bytes = question_lines(n);
  const Field& f = kFields[n - 1];
  for (int i = 0; i < attempts; ++i) bytes += attempt(f.row, f.column, f.width);
  return bytes;
}

TEST(AskQuestion, SexTakesOneOrTwoAndAsksAgainWithTheBell) {
  // Six refusals and then the accepted 1 make seven attempts. The 12 must be refused as a whole:
  // cut to its first digit, it would end the question at the third attempt.
  Asked a = ask(1, "0\r3\r12\r-1\r\x82\x50\r\r1\r");  // 0x82 0x50: a full-width 1
  EXPECT_EQ(a.output, asked_bytes(1, 7));
  EXPECT_EQ(a.entry.sex, Sex::Boy);
  EXPECT_EQ(a.entry.age, -1);  // the other answers are left alone
  EXPECT_EQ(ask(1, "2\r").entry.sex, Sex::Girl);
  EXPECT_EQ(ask(1, " 2\r").entry.sex, Sex::Girl);
}

TEST(AskQuestion, AgeTakesOneToFive) {
  // 1.5 is refused, not truncated to 1, while the leading zero of 03 is accepted.
  Asked a = ask(2, "0\r6\r1.5\r03\r");
  EXPECT_EQ(a.output, asked_bytes(2, 4));
  EXPECT_EQ(a.entry.age, 3);
  EXPECT_EQ(ask(2, "1\r").entry.age, 1);
  EXPECT_EQ(ask(2, "5\r").entry.age, 5);
}

TEST(AskQuestion, HeightTakesTheRangeAsParsed) {
  // Both limits are inclusive: 70.1 and 117.5 pass, 70.09 and 117.51 do not. The answers below
  // show that text after the number is ignored and that an exponent is understood.
  Asked a = ask(3, "70.09\r70\r117.51\rabc\r70.1\r");
  EXPECT_EQ(a.output, asked_bytes(3, 5));
  EXPECT_EQ(a.entry.height, 70.1);
  EXPECT_EQ(ask(3, "117.500\r").entry.height, 117.5);  // six bytes taken: 117.50
  EXPECT_EQ(ask(3, "100cm\r").entry.height, 100.0);
  EXPECT_EQ(ask(3, "1e2\r").entry.height, 100.0);
}

TEST(AskQuestion, WeightTakesTheRangeAsParsed) {
  // The empty line counts as a refused attempt, so 2 is the fourth. The limits 2 and 35 are
  // themselves accepted.
  Asked a = ask(4, "1.99\r35.01\r\r2\r");
  EXPECT_EQ(a.output, asked_bytes(4, 4));
  EXPECT_EQ(a.entry.weight, 2.0);
  EXPECT_EQ(ask(4, "35\r").entry.weight, 35.0);
  EXPECT_EQ(ask(4, "9.25\r").entry.weight, 9.25);
}

TEST(ClearQuestionArea, BlanksRows14To19FromColumn15) {
  StringSink sink;
  Console console(sink);
  clear_question_area(console);
  console.flush();
  std::string expected = "\x1b[0m";
  // 52 blanks from column 15 reach column 66. The attribute is reset once, before the first row,
  // and holds for all six.
  for (int row = 14; row <= 19; ++row) expected += cursor(row, 15) + std::string(52, ' ');
  EXPECT_EQ(sink.text, expected);
}

}  // namespace
}  // namespace yoji
