// SPDX-License-Identifier: MIT
#include "entry/questions.hpp"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "codec/sjis.hpp"
#include "entry/entry_fields.hpp"

namespace yoji {

namespace {

// The weight prompt. Where the height prompt has its unit sign, it holds the
// two bytes 0x87 0x00, which CP932 does not define; they are written as they are.
constexpr std::string_view kWeightPromptStart = sj<u8" 体重の入力(">;
constexpr std::string_view kWeightPromptUnit{"\x87\x00", 2};  // bytes 0x87 0x00
constexpr std::string_view kWeightPromptEnd = sj<u8")---->(     )KG">;
constexpr auto kWeightPromptBytes = [] {
  std::array<char, kWeightPromptStart.size() + kWeightPromptUnit.size() + kWeightPromptEnd.size()>
      bytes{};
  auto out = bytes.begin();
  for (std::string_view piece : {kWeightPromptStart, kWeightPromptUnit, kWeightPromptEnd}) {
    for (char c : piece) *out++ = c;
  }
  return bytes;
}();
constexpr std::string_view kWeightPrompt{kWeightPromptBytes.data(), kWeightPromptBytes.size()};
static_assert(kWeightPrompt.size() == 29);

constexpr ScreenLine kSexLines[] = {
    {33, {14, 15}, sj<u8"Ｑ. 幼児の性別を入力して下さい。">},
    {36, {16, 31}, sj<u8" 男の子=====>1">},
    {36, {17, 31}, sj<u8" 女の子=====>2">},
    {0, {19, 28}, sj<u8"番号をどうぞ－－＞（  ） ">},
};
constexpr ScreenLine kAgeLines[] = {
    {33, {14, 28}, sj<u8"Ｑ. おいくつになります？">},
    {0, {17, 28}, sj<u8" お歳をどうぞ－－＞（  ） 歳">},
};
constexpr ScreenLine kHeightLines[] = {
    {33, {14, 15}, sj<u8"Ｑ. お子さんの身長は？">},
    {0, {19, 29}, sj<u8" 身長の入力(㌢)-->(     )CM">},
};
constexpr ScreenLine kWeightLines[] = {
    {33, {14, 27}, sj<u8"Ｑ. お子さんの体重は？">},
    {0, {17, 28}, kWeightPrompt},
};
constexpr auto kSexTable = screen_table<kSexLines>();
constexpr auto kAgeTable = screen_table<kAgeLines>();
constexpr auto kHeightTable = screen_table<kHeightLines>();
constexpr auto kWeightTable = screen_table<kWeightLines>();

// A question's field and the range of the answers it takes; its lines are
// drawn first. Numbers only, so that the constants hold no pointer.
template <class Number>
struct Question {
  Position field;
  int width;
  Number minimum;
  Number maximum;
};

constexpr Question<long long> kSex{{19, 48}, 1, 1, 2};
constexpr Question<long long> kAge{{17, 50}, 1, 1, 5};
constexpr Question<double> kHeight{{19, 48}, 5, 70.1, 117.5};
constexpr Question<double> kWeight{{17, 50}, 4, 2.0, 35.0};

// Draws lines, asks question's field until an answer in its range is typed
// and returns the answer.
template <std::size_t Lines, std::size_t Bytes>
long long ask(Context& context, const ScreenTable<Lines, Bytes>& lines,
              const Question<long long>& question) {
  context.console.show_lines(lines);
  return ask_integer(context, question.field, question.width, question.minimum, question.maximum);
}
template <std::size_t Lines, std::size_t Bytes>
double ask(Context& context, const ScreenTable<Lines, Bytes>& lines,
           const Question<double>& question) {
  context.console.show_lines(lines);
  return ask_decimal(context, question.field, question.width, question.minimum, question.maximum);
}

}  // namespace

Symbol display_name(Sex sex) {
  // Each view made where it is returned: a constant view would be a pointer to relocate.
  if (sex == Sex::Boy) return Symbol{sj<u8"男の子">};
  return Symbol{sj<u8"女の子">};
}

void ask_question(Context& context, int n, Entry& entry) {
  switch (n) {
    case 1:
      entry.sex = ask(context, kSexTable, kSex) == 1 ? Sex::Boy : Sex::Girl;
      return;
    case 2:
      entry.age = ask(context, kAgeTable, kAge);
      return;
    case 3:
      entry.height = ask(context, kHeightTable, kHeight);
      return;
    case 4:
      entry.weight = ask(context, kWeightTable, kWeight);
      return;
    default:
      throw std::out_of_range("no question " + std::to_string(n));
  }
}

Entry ask_all_questions(Context& context) {
  Entry entry{};
  for (int n = 1; n <= 4; ++n) {
    ask_question(context, n, entry);
    clear_question_area(context.console);
  }
  return entry;
}

void clear_question_area(Console& console) {
  console.blank_area({14, 15}, 6, 26);
}

}  // namespace yoji
