// SPDX-License-Identifier: MIT
#include "chart/chart_texts.hpp"

#include <array>
#include <cstddef>

namespace yoji {

std::string_view chart_class_name(ChartStandard standard, Category category) {
  static constexpr std::array<std::string_view, 6> kTable = {
      "太り過ぎ", "やや太り過ぎ", "太りぎみ", "標準", "やせ", "やせ過ぎ"};
  static constexpr std::array<std::string_view, 6> kSurvey = {
      "太りすぎ", "やや太りすぎ", "太りぎみ", "ふつう", "やせ", "やせすぎ"};
  // The enumerator's value is the index, heaviest class first, and operator[] checks nothing, so
  // category must lie in 0 to 5. Both surveys share one set of names.
  const auto c = static_cast<std::size_t>(category);
  return standard == ChartStandard::Table1997 ? kTable[c] : kSurvey[c];
}

std::string_view chart_class_colour(Category category) {
  // Vermillion, orange, yellow, bluish green, sky blue and blue, lightened.
  static constexpr std::array<std::string_view, 6> kFills = {"#EAAE80", "#F2CF80", "#F8F3AA",
                                                             "#BFE7DC", "#91CEF1", "#66AAD1"};
  // Uses the same order as the name arrays: index 3, the standard class, gives "#BFE7DC".
  return kFills[static_cast<std::size_t>(category)];
}

std::string_view chart_point_colour(Sex sex) {
  return sex == Sex::Boy ? "#1A3A8A" : "#9C1C5B";
}

std::string_view chart_title(ChartStandard standard) {
  switch (standard) {
    case ChartStandard::Table1997:
      return "1997年 標準体重表 による肥満度判定";
    case ChartStandard::Survey2000:
      return "2000年 乳幼児身体発育調査 による肥満度判定";
    // Leaves the switch for the return below, so the function ends in a return on every path, even
    // for a value outside the enumerators.
    case ChartStandard::Survey2023:
      break;
  }
  return "2023年 乳幼児身体発育調査 による肥満度判定";
}

}  // namespace yoji
