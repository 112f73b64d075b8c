#include "entry/questions.hpp"

#include <array>
#include <span>
#include <string_view>

#include "codec/sjis.hpp"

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

// One question: its lines and the field that takes its answer.
struct Question {
  std::span<const ScreenLine> lines;
  Position field;
  int width;
  double minimum;
  double maximum;
};

constexpr Question kQuestions[] = {
    {kSexLines, {19, 48}, 1, 1, 2},
    {kAgeLines, {17, 50}, 1, 1, 5},
    {kHeightLines, {19, 48}, 5, 70.1, 117.5},
    {kWeightLines, {17, 50}, 4, 2.0, 35.0},
};

}  // namespace

Symbol display_name(Sex sex) {
  return Symbol{sex == Sex::Boy ? kBoyName : kGirlName};
}

void reset_entry(Entry& entry) {
  entry = Entry{};
}

void ask_question(Context& context, int n) {
  const Question& question = kQuestions[n - 1];
  context.console.show_lines(question.lines);
  Keyboard& keyboard = context.keyboard;
  const auto ask_integer = [&] {
    return keyboard.ask_integer(question.field, question.width,
                                static_cast<long long>(question.minimum),
                                static_cast<long long>(question.maximum));
  };
  const auto ask_decimal = [&] {
    return keyboard.ask_decimal(question.field, question.width, question.minimum, question.maximum);
  };
  switch (n) {
    case 1:
      context.entry.sex = ask_integer() == 1 ? Sex::Boy : Sex::Girl;
      break;
    case 2:
      context.entry.age = ask_integer();
      break;
    case 3:
      context.entry.height = ask_decimal();
      break;
    case 4:
      context.entry.weight = ask_decimal();
      break;
  }
}

void ask_all_questions(Context& context) {
  for (int n = 1; n <= 4; ++n) {
    ask_question(context, n);
    clear_question_area(context.console);
  }
}

void clear_question_area(Console& console) {
  console.blank_area({14, 15}, 6, 26);
}

}  // namespace yoji
