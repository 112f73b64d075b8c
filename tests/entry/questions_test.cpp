// SPDX-License-Identifier: MIT
// The four questions: which answers each takes and where it stores them, and
// that a bad answer is asked again exactly like the first time. What each
// question shows is recorded in tests/screens/question-*.txt (sessions_test).
#include "entry/questions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/entry_printer.hpp"
#include "support/rendered_screen.hpp"
#include "support/scripted_keyboard.hpp"

namespace yoji {
namespace {

struct Asked {
  std::string output;
  Entry entry;
};

// An entry that no question can store, to see what a question changes.
constexpr Entry kUnanswered{Sex::Girl, -1, -1.0, -1.0};

Asked ask(int n, std::string keys) {
  test::ScriptedKeyboard scripted(std::move(keys));
  Asked asked{{}, kUnanswered};
  ask_question(scripted.context, n, asked.entry);
  asked.output = scripted.output();
  return asked;
}

TEST(AskQuestion, StoresTheAcceptedAnswerAndNothingElse) {
  struct Case {
    int question;
    std::string keys;  // ending with an accepted answer
    Entry stored;
  };
  const auto sex = [](Sex s) { return Entry{s, -1, -1.0, -1.0}; };
  const auto age = [](long long years) { return Entry{Sex::Girl, years, -1.0, -1.0}; };
  const auto height = [](double cm) { return Entry{Sex::Girl, -1, cm, -1.0}; };
  const auto weight = [](double kg) { return Entry{Sex::Girl, -1, -1.0, kg}; };
  const Case cases[] = {
      {1, "0\r3\r12\r-1\r\x82\x50\r\r1\r", sex(Sex::Boy)},  // 0x82 0x50: a full-width 1
      {1, "2\r", sex(Sex::Girl)},
      {1, " 2\r", sex(Sex::Girl)},
      {2, "0\r6\r1.5\r03\r", age(3)},
      {2, "1\r", age(1)},
      {2, "5\r", age(5)},
      {3, "70.09\r70\r117.51\rabc\r70.1\r", height(70.1)},
      {3, "117.500\r", height(117.5)},  // six bytes taken: 117.50
      {3, "100cm\r", height(100.0)},
      {3, "1e2\r", height(100.0)},
      {4, "1.99\r35.01\r\r2\r", weight(2.0)},
      {4, "35\r", weight(35.0)},
      {4, "9.25\r", weight(9.25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.question) + ": " + c.keys);
    EXPECT_EQ(ask(c.question, c.keys).entry, c.stored);
  }
}

TEST(AskQuestion, ThereAreFourQuestionsAndNoOther) {
  for (int n : {0, 5, -1}) {
    SCOPED_TRACE(n);
    EXPECT_THROW(ask(n, "1\r"), std::out_of_range);
  }
}

TEST(AskQuestion, AsksABadAnswerAgainExactlyLikeTheFirstTime) {
  struct Case {
    int question;
    std::string first_time;  // an answer taken at once
    std::string keys;        // bad answers, then a good one
    int attempts;
  };
  const Case cases[] = {
      {1, "1\r", "0\r3\r12\r-1\r\x82\x50\r\r1\r", 7},
      {2, "3\r", "0\r6\r1.5\r03\r", 4},
      {3, "70.1\r", "70.09\r70\r117.51\rabc\r70.1\r", 5},
      {4, "2\r", "1.99\r35.01\r\r2\r", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string once = ask(c.question, c.first_time).output;
    const std::string again = ask(c.question, c.keys).output;
    // The bell before every attempt, the first one included.
    EXPECT_EQ(std::count(once.begin(), once.end(), '\x07'), 1);
    EXPECT_EQ(std::count(again.begin(), again.end(), '\x07'), c.attempts);
    // The question's lines once, then the same attempt at its field each time.
    ASSERT_GT(again.size(), once.size());
    const auto repeats = static_cast<std::size_t>(c.attempts - 1);
    const std::size_t attempt = (again.size() - once.size()) / repeats;
    ASSERT_EQ(once.size() + attempt * repeats, again.size());
    std::string expected = once;
    for (int i = 1; i < c.attempts; ++i) expected += once.substr(once.size() - attempt);
    EXPECT_EQ(again, expected);
  }
}

TEST(ClearQuestionArea, BlanksRows14To19FromColumn15To66WithAttributeZero) {
  StringSink sink;
  Console console(sink);
  const std::string full_row(80, 'x');
  for (std::int16_t row = 1; row <= 24; ++row)
    console.show_at({5, 33}, {row, 1}, std::string_view(full_row));
  clear_question_area(console);
  console.flush();
  const test::RenderedScreen screen(sink.text);
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool inside = row >= 14 && row <= 19 && col >= 15 && col <= 66;
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
      EXPECT_EQ(screen.text_at(row, col, 1), inside ? " " : "x");
      if (inside) {
        EXPECT_EQ(screen.style_at(row, col), test::CellStyle{});
      }
    }
  }
}

}  // namespace
}  // namespace yoji
