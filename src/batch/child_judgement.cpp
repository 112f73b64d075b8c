// SPDX-License-Identifier: MIT
#include "batch/child_judgement.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace yoji::batch {

namespace {

// Judges one child by the 1997 table and the two surveys, then words the results and their
// figures. judge_child gathers the three judgements and derives the call for a doctor from them;
// the other functions each take one judgement and return a class name or a figure. Figures travel
// as scaled integers through format_fixed to write_fixed, which settles the sign and leaves the
// digits to write_digits. No state is kept between calls.
constexpr std::string_view kTableNames[] = {"太り過ぎ", "やや太り過ぎ", "太りぎみ",
                                            "標準",     "やせ",         "やせ過ぎ"};
// Both arrays are indexed by the category's integer value, so their order must follow the enum's.
constexpr std::string_view kSurveyNames[] = {"太りすぎ", "やや太りすぎ", "太りぎみ",
                                             "ふつう",   "やせ",         "やせすぎ"};

// Writes the digits of magnitude, at least places + 1 of them, with a point
// before the last places, at out; returns their end.
template <typename Unsigned>
char* write_digits(char* out, Unsigned magnitude, int places) {
  // Starts at 1 so that zero still gets a digit.
  int count = 1;
  for (Unsigned rest = magnitude / 10; rest != 0; rest /= 10) ++count;
  // Leading zeros fill up small figures: magnitude 5 with 2 places has one digit, is raised to
  // three, and comes out as "0.05".
  count = std::max(count, places + 1);
  // The digits come lowest first, so the end is fixed beforehand and the loop writes backwards
  // from it.
  char* const end = out + count + (places > 0 ? 1 : 0);
  char* at = end;
  for (int written = 1; written <= count; ++written) {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    // With places 0 this never holds, as written starts at 1, so a whole number gets no point.
    if (written == places) *--at = '.';
  }
  return end;
}

bool survey_extreme(const std::optional<SurveyJudgement>& judgement) {
  return judgement && is_extreme(judgement->category);
}

}  // namespace

ChildJudgement judge_child(Sex sex, double height, double weight) {
  ChildJudgement child{judge_table_1997(sex, height, weight),
                       judge_survey(kSurvey2000, sex, height, weight),
                       judge_survey(kSurvey2023, sex, height, weight), false};
  const TableJudgement& table = child.table_1997;
  // A 1997 result out of range does not call for a doctor by itself, while one that is not
  // judgeable does.
  child.see_doctor = table.outcome == TableOutcome::NotJudgeable ||
                     (table.category && is_extreme(*table.category)) ||
                     survey_extreme(child.survey_2000) || survey_extreme(child.survey_2023);
  return child;
}

std::string_view table_class_name(const TableJudgement& judgement) {
  switch (judgement.outcome) {
    case TableOutcome::Judged:
      // Relies on a Judged outcome carrying a category.
      return kTableNames[static_cast<int>(*judgement.category)];
    case TableOutcome::NotJudgeable:
      return "判定不能";
    case TableOutcome::OutOfRange:
      break;
  }
  return "範囲外";
}

std::string_view survey_class_name(const std::optional<SurveyJudgement>& judgement) {
  if (!judgement) return "範囲外";
  return kSurveyNames[static_cast<int>(judgement->category)];
}

std::string format_fixed(long long value, int places, bool sign) {
  char figure[kFixedBytes];
  return std::string(figure, write_fixed(figure, value, places, sign));
}

char* write_fixed(char* out, long long value, int places, bool sign) {
  const bool negative = value < 0;
  // Negated as unsigned because the lowest long long has no positive counterpart in its own type.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                          : static_cast<unsigned long long>(value);
  if (negative) {
    *out++ = '-';
  } else if (sign && magnitude != 0) {
    *out++ = '+';
  }
  // In 32 bits when it fits: a division by ten is a multiplication then, in WebAssembly too.
  return magnitude <= std::numeric_limits<std::uint32_t>::max()
             ? write_digits(out, static_cast<std::uint32_t>(magnitude), places)
             : write_digits(out, magnitude, places);
}

std::string table_standard_weight(const TableJudgement& judgement) {
  if (!judgement.standard_weight) return "";
  // The weight is rounded to whole tenths first, so 13.5 becomes 135 and then "13.5".
  return format_fixed(round_scaled(*judgement.standard_weight, 1), 1);
}

std::string survey_standard_weight(const std::optional<SurveyJudgement>& judgement) {
  return judgement ? format_fixed(judgement->standard_weight_shown, 2) : "";
}

std::string survey_degree(const std::optional<SurveyJudgement>& judgement) {
  // The degree is held in tenths: 4 gives "+0.4", -1 gives "-0.1" and 0 gives "0.0".
  return judgement ? format_fixed(judgement->degree_shown, 1, true) : "";
}

}  // namespace yoji::batch
