// SPDX-License-Identifier: MIT
#include "result_screens/result_screens.hpp"

#include "codec/sjis.hpp"
#include "judgement/classification.hpp"

namespace yoji {

namespace {

// How each category's screen differs from the others; its text held in
// place, so that the table holds no pointer.
struct ResultScreen {
  bool bell;
  Attribute attribute;
  // The capacity is exactly the longest text in the table: the one for standard weight has 2
  // half-width and 11 double-byte characters, 24 bytes. A longer one does not compile.
  FixedText<24> closing_text;
  bool medical_line;
};

// In the order of Category.
constexpr ResultScreen kResultScreens[] = {
    {true, {5, 31}, sj<u8"kgは太り過ぎています。">, true},
    {true, {5, 33}, sj<u8"kgはやや太り過ぎです。">, false},
    {false, 32, sj<u8"kgは太りぎみです。">, false},
    {false, 0, sj<u8"kgは標準体重にあります。">, false},
    {false, {5, 33}, sj<u8"kgはやせています。">, false},
    {true, {5, 31}, sj<u8"kgはやせ過ぎです。">, true},
};

constexpr Position kResultLine{10, 10};
constexpr std::string_view kHeightText = sj<u8" 身長">;
constexpr std::string_view kWeightText = sj<u8" cmのお子さんの体重 ">;
// Attribute 0 ends the blinking and colour that the result line may have set.
constexpr ScreenLine kMedicalLines[] = {{0, {15, 12}, sj<u8" 医療機関での診察が必要 !! ">}};
constexpr auto kMedicalLine = screen_table<kMedicalLines>();
constexpr ScreenLine kReturnPromptLines[] = {{33, {21, 16}, sj<u8"RETキーを押して下さい。">}};
constexpr auto kReturnPrompt = screen_table<kReturnPromptLines>();

// At 32 bytes this is the longest closing text, so it decides the width check below: 9 + 5 + 6 +
// 20 + 5 + 32 = 77 columns.
constexpr std::string_view kNoResult = sj<u8"kgは標準体重表で判定できません。">;
constexpr ScreenLine kNoResultLines[] = {
    kMedicalLines[0],
    {0, {17, 12}, sj<u8" 入力した体重をもう一度お確かめ下さい。">},
};
constexpr auto kNoResultNotes = screen_table<kNoResultLines>();
static_assert(kNoResultLines[1].position.column - 1 + kNoResultLines[1].text.size() <= 80);
// The longest line (a height of 6 characters, a weight of 5) ends in column 80 or before.
static_assert(kResultLine.column - 1 + kHeightText.size() + 6 + kWeightText.size() + 5 +
                  kNoResult.size() <=
              80);

// Clears the screen, rings the bell if asked and writes the result line.
void draw_result_line(Console& console, bool bell, const Attribute& attribute, double height,
                      double weight, std::string_view closing_text) {
  console.clear_screen();
  if (bell) console.beep();
  // Only the start of the line is positioned; the five items follow one another, so the later
  // columns shift with the length of the numbers. A height of 100 is written as "100.0".
  console.show_at(attribute, kResultLine, {kHeightText, height, kWeightText, weight, closing_text});
}

}  // namespace

void show_result_screen(Context& context, Category category, double height, double weight) {
  // The cast is not range-checked, so a new category needs its row at the matching place in the
  // table.
  const ResultScreen& screen = kResultScreens[static_cast<int>(category)];
  draw_result_line(context.console, screen.bell, screen.attribute, height, weight,
                   screen.closing_text.view());
  if (screen.medical_line) context.console.show_lines(kMedicalLine);
  wait_for_return_key(context);
}

void show_no_result_screen(Context& context, double height, double weight) {
  // There is no category here and so no table row: the bell and plain attribute are fixed, and the
  // medical line comes with the notes.
  draw_result_line(context.console, true, 0, height, weight, kNoResult);
  context.console.show_lines(kNoResultNotes);
  wait_for_return_key(context);
}

void wait_for_return_key(Context& context) {
  do {
    // Nothing is cleared on a wrong key. Writing the prompt again at its fixed position also
    // returns the cursor to the column just after it.
    context.console.show_lines(kReturnPrompt);
  } while (context.keyboard.read_key() != 13);
}

void judge_entry(Context& context, const Entry& entry, JudgementObserver* observer) {
  // The observer is told before anything is drawn, so it has the entry even if input ends during
  // the wait for Return.
  if (observer) observer->judged(entry);
  // Tests whether a category was found, not its value, so the first one, with index 0, still gets
  // its own screen.
  if (const auto category = find_category(entry.sex, entry.height, entry.weight)) {
    show_result_screen(context, *category, entry.height, entry.weight);
  } else {
    show_no_result_screen(context, entry.height, entry.weight);
  }
}

}  // namespace yoji
