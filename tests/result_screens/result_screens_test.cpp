// SPDX-License-Identifier: MIT
// The result screens. What each one shows, its attributes included, is
// recorded in tests/screens/result-*.txt and .attr (sessions_test); here the
// bell, which no screen shows, the keys that leave them, and the widest line,
// on scripted keys.
#include "result_screens/result_screens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "support/fixtures.hpp"
#include "support/iconv_oracle.hpp"
#include "support/rendered_screen.hpp"
#include "support/scripted_keyboard.hpp"

namespace yoji {
namespace {

using enum Category;

struct Shown {
  std::string output;
  std::string rest;  // the keys left when the screen was left or the input ended
};

// Runs draw(context) with the keys typed, until it returns or the input ends.
Shown show(std::string keys, const std::function<void(Context&)>& draw) {
  test::ScriptedKeyboard scripted(std::move(keys));
  try {
    draw(scripted.context);
  } catch (const EndOfInput&) {
  }
  const std::string output = scripted.output();
  return {output, std::string(scripted.source.rest())};
}

// Returns the bytes of the last screen in bytes, from its clear_screen.
std::string last_screen(const std::string& bytes) {
  const std::size_t clear = bytes.rfind("\x1b[2J");
  return clear == std::string::npos ? std::string() : bytes.substr(clear);
}

// Returns the CP932 bytes of a UTF-8 text, by the C library's iconv.
std::string cp932(std::string_view utf8) {
  sjis::test::Iconv to_cp932("CP932", "UTF-8");
  return to_cp932.convert(utf8).value_or("");
}

TEST(ResultScreens, RingTheBellRightAfterClearingForThreeCategoriesAndNoResult) {
  // The answers of the recorded sessions of these names, whose result screens they write.
  struct Case {
    const char* session;
    Entry entry;
    bool bell;
  };
  const Case cases[] = {
      {"result-too-heavy", {Sex::Boy, 3, 116.0, 26.7}, true},
      {"result-somewhat-too-heavy", {Sex::Boy, 3, 116.0, 26.6}, true},
      {"result-plumpish", {Sex::Boy, 3, 116.0, 24.5}, false},
      {"result-standard", {Sex::Boy, 3, 116.0, 23.5}, false},
      {"result-thin", {Sex::Boy, 3, 116.0, 17.4}, false},
      {"result-too-thin", {Sex::Boy, 3, 116.0, 16.3}, true},
      {"result-lower-row", {Sex::Boy, 1, 100.0, 5.04}, true},
      {"result-not-judged", {Sex::Boy, 1, 117.5, 2.0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session);
    const std::string screen =
        last_screen(show("\r", [&](Context& context) { judge_entry(context, c.entry); }).output);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen, last_screen(test::session_bytes(c.session)));
    EXPECT_EQ(screen.substr(4, 2), c.bell ? "\x07\x1b" : "\x1b[");
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\x07'), c.bell ? 1 : 0);
  }
}

TEST(ResultScreens, AreLeftAtReturnOnly) {
  const std::function<void(Context&)> screens[] = {
      [](Context& c) { show_result_screen(c, TooHeavy, 100.0, 9.25); },
      [](Context& c) { show_result_screen(c, SomewhatTooHeavy, 100.0, 9.25); },
      [](Context& c) { show_result_screen(c, Plumpish, 100.0, 9.25); },
      [](Context& c) { show_result_screen(c, Standard, 100.0, 9.25); },
      [](Context& c) { show_result_screen(c, Thin, 100.0, 9.25); },
      [](Context& c) { show_result_screen(c, TooThin, 100.0, 9.25); },
      [](Context& c) { show_no_result_screen(c, 100.0, 5.03); },
  };
  // Yellow, row 21, column 16.
  const std::string prompt = "\x1b[33m\x1b[21;16H" + cp932("RETキーを押して下さい。");
  for (const auto& draw : screens) {
    const Shown once = show("\r2", draw);
    EXPECT_EQ(once.rest, "2");
    ASSERT_GT(once.output.size(), prompt.size());
    EXPECT_EQ(once.output.substr(once.output.size() - prompt.size()), prompt);
    // Every other key, a full-width one as two, writes the prompt once more.
    const Shown keys = show("a\x82\x60\t\r2", draw);
    EXPECT_EQ(keys.rest, "2");
    std::string expected = once.output;
    for (int i = 0; i < 4; ++i) expected += prompt;
    EXPECT_EQ(keys.output, expected);
  }
}

TEST(ResultScreens, NoResultShowsTheTooThinMedicalLineAndAsksToCheckTheWeight) {
  // The too-thin screen as its recorded session leaves it.
  const std::string thin = last_screen(test::session_bytes("result-too-thin"));
  const std::string none =
      show("\r", [](Context& c) { show_no_result_screen(c, 100.0, 5.03); }).output;
  // The medical line's bytes: its attribute, its place and its text.
  const std::size_t start = thin.find("\x1b[0m\x1b[15;12H");
  ASSERT_NE(start, std::string::npos);
  const std::string medical = thin.substr(start, thin.find('\x1b', start + 12) - start);
  EXPECT_NE(none.find(medical), std::string::npos);
  const test::RenderedScreen screen(none);
  EXPECT_EQ(screen.row_text(15), test::RenderedScreen(thin).row_text(15));
  const std::string check = "入力した体重をもう一度お確かめ下さい。";
  EXPECT_EQ(screen.row_text(17).find(check), 12u);
  for (int col = 13; col <= 50; ++col) EXPECT_FALSE(screen.looks_empty(17, col)) << col;
  for (int col = 51; col <= 80; ++col) EXPECT_TRUE(screen.looks_empty(17, col)) << col;
  for (int row : {16, 18, 19, 20})
    EXPECT_EQ(screen.row_text(row).find_first_not_of(' '), std::string::npos) << row;
}

TEST(ResultScreens, LongestStandardLineRunsFromColumn10To67) {
  const Shown r = show("\r", [](Context& c) { show_result_screen(c, Standard, 117.5, 35.0); });
  const test::RenderedScreen screen(r.output);
  EXPECT_EQ(screen.text_at(10, 10, 1), " ");
  EXPECT_FALSE(screen.looks_empty(10, 11));
  EXPECT_FALSE(screen.looks_empty(10, 67));  // the second half of the closing "。"
  for (int col = 68; col <= 80; ++col) EXPECT_TRUE(screen.looks_empty(10, col)) << col;
  EXPECT_NE(screen.row_text(10).find("117.5 cm"), std::string::npos);
  EXPECT_NE(screen.row_text(10).find(" 35.0kg"), std::string::npos);
}

}  // namespace
}  // namespace yoji
