// SPDX-License-Identifier: MIT
#include "entry/questions.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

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

// A question whose answer is a whole number in [minimum, maximum]: its lines,
// the field that takes the answer and where the answer goes in the record.
struct IntegerQuestion {
  std::span<const ScreenLine> lines;
  Position field;
  int width;
  long long minimum;
  long long maximum;
  void (*store)(Entry& entry, long long answer);
};

// A question whose answer is a decimal number in [minimum, maximum].
struct DecimalQuestion {
  std::span<const ScreenLine> lines;
  Position field;
  int width;
  double minimum;
  double maximum;
  void (*store)(Entry& entry, double answer);
};

using Question = std::variant<IntegerQuestion, DecimalQuestion>;

// Where each answer goes in the record.
void store_sex(Entry& entry, long long answer) {
  entry.sex = answer == 1 ? Sex::Boy : Sex::Girl;
}
void store_age(Entry& entry, long long answer) {
  entry.age = answer;
}
void store_height(Entry& entry, double answer) {
  entry.height = answer;
}
void store_weight(Entry& entry, double answer) {
  entry.weight = answer;
}

constexpr std::array<Question, 4> kQuestions = {
    IntegerQuestion{kSexLines, {19, 48}, 1, 1, 2, store_sex},
    IntegerQuestion{kAgeLines, {17, 50}, 1, 1, 5, store_age},
    DecimalQuestion{kHeightLines, {19, 48}, 5, 70.1, 117.5, store_height},
    DecimalQuestion{kWeightLines, {17, 50}, 4, 2.0, 35.0, store_weight},
};

// Draws the question, asks its field until an answer in its range is typed
// and stores the answer in entry.
void ask(Context& context, const IntegerQuestion& question, Entry& entry) {
  context.console.show_lines(question.lines);
  question.store(entry, ask_integer(context, question.field, question.width, question.minimum,
                                    question.maximum));
}
void ask(Context& context, const DecimalQuestion& question, Entry& entry) {
  context.console.show_lines(question.lines);
  question.store(entry, ask_decimal(context, question.field, question.width, question.minimum,
                                    question.maximum));
}
void ask(Context& context, const Question& question, Entry& entry) {
  std::visit([&](const auto& typed) { ask(context, typed, entry); }, question);
}

}  // namespace

Symbol display_name(Sex sex) {
  return Symbol{sex == Sex::Boy ? kBoyName : kGirlName};
}

void ask_question(Context& context, int n, Entry& entry) {
  if (n < 1 || n > static_cast<int>(kQuestions.size())) {
    throw std::out_of_range("no question " + std::to_string(n));
  }
  ask(context, kQuestions[static_cast<std::size_t>(n - 1)], entry);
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
