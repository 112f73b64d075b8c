// The result screens of the six categories, the screen for a weight that
// cannot be judged, and the Return prompt.
#include "judgement/result_screens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "terminal/keyboard.hpp"
#include "codec/sjis.hpp"
#include "support/string_io.hpp"

namespace yoji {
namespace {

using enum Category;

// The bytes are the attribute sequence, then the cursor position, then the text, so at("33", 21,
// 16, t) gives ESC[33m, ESC[21;16H and t. Comparisons are byte for byte, so this order matters as
// much as the values.
std::string at(std::string_view attribute, int row, int column, std::string_view text) {
  return "\x1b[" + std::string(attribute) + "m\x1b[" + std::to_string(row) + ";" +
         std::to_string(column) + "H" + std::string(text);
}

const std::string kPrompt = at("33", 21, 16, sj<u8"RETキーを押して下さい。">);
const std::string kMedical = at("0", 15, 12, sj<u8" 医療機関での診察が必要 !! ">);

// The screen up to the first prompt: height and weight as the program shows them.
std::string screen(bool bell, std::string_view attribute, std::string_view height,
                   std::string_view weight, std::string_view closing, bool medical) {
  // Only the opening words are positioned. Height, weight and closing follow without a cursor
  // move, so their widths decide where the line ends. The bell, if there is one, comes between the
  // clear and the first attribute.
  return std::string("\x1b[2J") + (bell ? "\a" : "") + at(attribute, 10, 10, sj<u8" 身長">) +
         std::string(height) + std::string(sj<u8" cmのお子さんの体重 ">) + std::string(weight) +
         std::string(closing) + (medical ? kMedical : "") + kPrompt;
}

struct Shown {
  std::string output;
  std::string rest;  // the keys left when the screen was left
};

// Runs draw(context) with the keys typed.
template <typename Show>
Shown show(std::string keys, Show draw) {
  // The keys must include the Return that lets draw come back, since nothing here catches an
  // exception from it.
  StringSink sink;
  Console console(sink);
  StringSource source(std::move(keys));
  Keyboard keyboard(source, console);
  Context context{console, keyboard};
  draw(context);
  // Flushed before sink.text is read, so that output still held by the console is counted.
  console.flush();
  return {sink.text, std::string(source.rest())};
}

// Returns a screen function that judges entry.
auto judging(Entry entry) {
  // Captures entry by value, because the parameter is gone by the time show() calls the lambda.
  return [entry](Context& context) { judge_entry(context, entry); };
}

// One category and what screen() needs to build its expected bytes; medical says whether kMedical
// follows the closing text.
struct Case {
  Category category;
  bool bell;
  std::string_view attribute;
  std::string_view closing;
  bool medical;
};

TEST(ShowResultScreen, DrawsEachCategoryThenWaitsForReturn) {
  const Case cases[] = {
      {TooHeavy, true, "5;31", sj<u8"kgは太り過ぎています。">, true},
      {SomewhatTooHeavy, true, "5;33", sj<u8"kgはやや太り過ぎです。">, false},
      {Plumpish, false, "32", sj<u8"kgは太りぎみです。">, false},
      {Standard, false, "0", sj<u8"kgは標準体重にあります。">, false},
      {Thin, false, "5;33", sj<u8"kgはやせています。">, false},
      {TooThin, true, "5;31", sj<u8"kgはやせ過ぎです。">, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.category));
    // The "2" after Return must stay unread, which shows that the wait stops at Return.
    const Shown r = show("\r2", [&](Context& context) {
      show_result_screen(context, c.category, 100.0, 9.25);
    });
    EXPECT_EQ(r.output, screen(c.bell, c.attribute, "100.0", "9.25", c.closing, c.medical));
    EXPECT_EQ(r.rest, "2");  // left at Return
  }
}

TEST(ShowResultScreen, LongestStandardLineEndsInColumn67) {
  const Shown r = show(
      "\r", [](Context& context) { show_result_screen(context, Standard, 117.5, 35.0); });
  constexpr std::string_view line =
      sj<u8" 身長117.5 cmのお子さんの体重 35.0kgは標準体重にあります。">;
  // In CP932 a full-width character takes two bytes and two columns, so bytes count columns: 58
  // bytes from column 10 end at 10 + 58 - 1 = 67.
  EXPECT_EQ(10 + line.size() - 1, 67u);
  EXPECT_NE(r.output.find(line), std::string::npos);
}

TEST(WaitForReturnKey, WritesThePromptAgainForEveryOtherKey) {
  // A full-width character is two keys.
  const Shown r =
      show("a\x82\x60\t\r1", [](Context& context) { wait_for_return_key(context); });
  // One prompt on entry and one for each of "a", 0x82, 0x60 and tab make five; Return adds none.
  EXPECT_EQ(r.output, kPrompt + kPrompt + kPrompt + kPrompt + kPrompt);
  EXPECT_EQ(r.rest, "1");
}

TEST(JudgeEntry, SaysWhenNoStandardWeightCanJudgeTheWeight) {
  const std::string_view closing = sj<u8"kgは標準体重表で判定できません。">;
  const Shown light = show("\r2", judging(Entry{Sex::Boy, 1, 117.5, 2.0}));
  EXPECT_EQ(light.output, screen(true, "0", "117.5", "2.0", closing, false));
  EXPECT_EQ(light.rest, "2");
  // The edge of what can be judged: 5.03 gets no result here, while 5.04 at the same height is
  // judged too thin in the next test.
  const Shown border = show("\r", judging(Entry{Sex::Boy, 1, 100.0, 5.03}));
  EXPECT_EQ(border.output, screen(true, "0", "100.0", "5.03", closing, false));
}

TEST(JudgeEntry, ShowsTheChildsOwnHeightWhenALowerRowJudges) {
  const Shown r = show("\r", judging(Entry{Sex::Boy, 1, 100.0, 5.04}));
  EXPECT_EQ(r.output, screen(true, "5;31", "100.0", "5.04", sj<u8"kgはやせ過ぎです。">, true));
}

}  // namespace
}  // namespace yoji
