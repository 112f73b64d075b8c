// SPDX-License-Identifier: MIT
#include "entry/questions.hpp"

#include <array>
#include <span>
#include <string_view>

#include "codec/sjis.hpp"
#include "entry/entry_fields.hpp"

namespace yoji {

namespace {

constexpr std::string_view kBoyName = sj<u8"男の子">;
constexpr std::string_view kGirlName = sj<u8"女の子">;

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

// One question: its lines, the field that takes its answer and where the
// answer goes in the record.
struct Question {
  std::span<const ScreenLine> lines;
  Position field;
  int width;
  double minimum;
  double maximum;
  bool decimal;  // ask_decimal; else ask_integer
  void (*store)(Entry& entry, double answer);
};

// Where each answer goes in the record.
void store_sex(Entry& entry, double answer) {
  entry.sex = answer == 1 ? Sex::Boy : Sex::Girl;
}
void store_age(Entry& entry, double answer) {
  entry.age = static_cast<long long>(answer);
}
void store_height(Entry& entry, double answer) {
  entry.height = answer;
}
void store_weight(Entry& entry, double answer) {
  entry.weight = answer;
}

constexpr Question kQuestions[] = {
    {kSexLines, {19, 48}, 1, 1, 2, false, store_sex},
    {kAgeLines, {17, 50}, 1, 1, 5, false, store_age},
    {kHeightLines, {19, 48}, 5, 70.1, 117.5, true, store_height},
    {kWeightLines, {17, 50}, 4, 2.0, 35.0, true, store_weight},
};

// Returns the answer typed into the question's field, in its range.
double ask_field(Context& context, const Question& question) {
  if (question.decimal) {
    return ask_decimal(context, question.field, question.width, question.minimum, question.maximum);
  }
  return static_cast<double>(ask_integer(context, question.field, question.width,
                                         static_cast<long long>(question.minimum),
                                         static_cast<long long>(question.maximum)));
}

// Draws the question, asks its field and stores the answer in entry.
void ask(Context& context, const Question& question, Entry& entry) {
  context.console.show_lines(question.lines);
  question.store(entry, ask_field(context, question));
}

}  // namespace

Symbol display_name(Sex sex) {
  return Symbol{sex == Sex::Boy ? kBoyName : kGirlName};
}

void ask_question(Context& context, int n, Entry& entry) {
  ask(context, kQuestions[n - 1], entry);
}

Entry ask_all_questions(Context& context) {
  Entry entry{};
  for (const Question& question : kQuestions) {
    ask(context, question, entry);
    clear_question_area(context.console);
  }
  return entry;
}

void clear_question_area(Console& console) {
  console.blank_area({14, 15}, 6, 26);
}

}  // namespace yoji
