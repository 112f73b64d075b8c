// SPDX-License-Identifier: MIT
// One child judged by the three standards, and the words and figures the
// batch, the one-child report and the web page's card show for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "judgement/entry_record.hpp"
#include "judgement/standards.hpp"

namespace yoji::batch {

struct ChildJudgement {
  TableJudgement table_1997;
  std::optional<SurveyJudgement> survey_2000;  // nullopt: out of the survey's heights
  std::optional<SurveyJudgement> survey_2023;
  bool see_doctor;  // any standard gives an extreme (判定不能 included)
};

// Returns the judgement of a child of sex, height (cm) and weight (kg).
ChildJudgement judge_child(Sex sex, double height, double weight);

// Returns the 1997 class as the batch words it: 太り過ぎ … やせ過ぎ, 判定不能
// or 範囲外.
std::string_view table_class_name(const TableJudgement& judgement);

// Returns a survey class: 太りすぎ … やせすぎ, or 範囲外 for nullopt.
std::string_view survey_class_name(const std::optional<SurveyJudgement>& judgement);

// Returns a fixed-point figure of value / 10^places ("12.95", "-0.1"); with
// sign, a "+" before a positive figure (never "-0.0": zero has no sign).
// Assumes places is at most 20.
std::string format_fixed(long long value, int places, bool sign = false);

// The most bytes write_fixed writes.
inline constexpr std::size_t kFixedBytes = 44;

// Writes format_fixed(value, places, sign) at out (room for kFixedBytes); returns its end.
char* write_fixed(char* out, long long value, int places, bool sign = false);

// Returns the 1997 standard weight with one decimal, "" when out of range.
std::string table_standard_weight(const TableJudgement& judgement);

// Returns a survey's standard weight with two decimals, "" when out of range.
std::string survey_standard_weight(const std::optional<SurveyJudgement>& judgement);

// Returns a survey's degree with its sign and one decimal, "" when out of range.
std::string survey_degree(const std::optional<SurveyJudgement>& judgement);

}  // namespace yoji::batch
