// SPDX-License-Identifier: MIT
// The three standards a child is judged by, side by side: the 1997 table
// (the classic program's judgement) and the quadratic standard weights of the
// 2000 and 2023 infant growth surveys, with the degree of obesity and the
// class as they are shown.
#pragma once

#include <cstdint>
#include <optional>

#include "judgement/classification.hpp"
#include "judgement/entry_record.hpp"

namespace yoji {

// A standard weight S = a·H² + b·H + c, H in centimetres and S in kilograms.
struct Quadratic {
  double a;
  double b;
  double c;
};

// One survey's formulas for boys and girls.
struct SurveyStandard {
  Quadratic boys;
  Quadratic girls;
};

// The 2000 survey, as the 2012 infant growth assessment manual gives it.
inline constexpr SurveyStandard kSurvey2000{{0.00206, -0.1166, 6.5273}, {0.00249, -0.1858, 9.0360}};
// The 2023 survey.
inline constexpr SurveyStandard kSurvey2023{{0.002961, -0.2900, 14.7527},
                                            {0.002706, -0.2326, 11.4427}};

// The heights each standard covers, inclusive.
inline constexpr double kSurveyMinimumHeight = 70.0;
inline constexpr double kSurveyMaximumHeight = 120.0;
inline constexpr double kTableMinimumHeight = 70.1;
inline constexpr double kTableMaximumHeight = 117.5;

// Returns a·H·H + b·H + c in binary64, left to right, for the sex's formula;
// nullopt outside 70.0..120.0 cm (or for a height that is not a number).
constexpr std::optional<double> survey_standard_weight(const SurveyStandard& standard, Sex sex,
                                                       double height) {
  if (!(height >= kSurveyMinimumHeight && height <= kSurveyMaximumHeight)) return std::nullopt;
  const Quadratic& q = sex == Sex::Boy ? standard.boys : standard.girls;
  return q.a * height * height + q.b * height + q.c;
}

// Returns value·10^places rounded to the nearest integer from value's exact
// binary value, ties away from zero; assumes places is 0, 1 or 2; beyond
// 2^56 (and for infinities and NaN) it gives the largest long long, signed.
constexpr long long round_scaled(double value, int places) {
  const auto bits = __builtin_bit_cast(std::uint64_t, value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0) return 0;  // zero or subnormal: far below one hundredth
  const std::uint64_t significand =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int exponent = biased - 1075;
  std::uint64_t scaled = significand;
  for (int i = 0; i < places; ++i) scaled *= 10;  // below 2^60
  std::uint64_t rounded = 0;
  if (exponent > 3) {  // beyond 2^56: infinities and NaN too
    return negative ? -0x7FFFFFFFFFFFFFFF : 0x7FFFFFFFFFFFFFFF;
  }
  if (exponent >= 0) {
    rounded = scaled << exponent;
  } else if (-exponent < 64) {
    const int shift = -exponent;
    const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
    rounded = (scaled >> shift) + (remainder >= (std::uint64_t{1} << (shift - 1)) ? 1 : 0);
  }
  const auto magnitude = static_cast<long long>(rounded);
  return negative ? -magnitude : magnitude;
}

// Returns the survey class of a degree shown in tenths of a per cent:
// +30 % and more TooHeavy, +20 % SomewhatTooHeavy, +15 % Plumpish, above
// -15 % Standard, above -20 % Thin, else TooThin.
constexpr Category survey_category(long long degree_tenths) {
  if (degree_tenths >= 300) return Category::TooHeavy;
  if (degree_tenths >= 200) return Category::SomewhatTooHeavy;
  if (degree_tenths >= 150) return Category::Plumpish;
  if (degree_tenths > -150) return Category::Standard;
  if (degree_tenths > -200) return Category::Thin;
  return Category::TooThin;
}

// A child judged by a survey standard, with the figures as shown.
struct SurveyJudgement {
  double standard_weight;           // S in binary64
  long long standard_weight_shown;  // S in hundredths of a kilogram, rounded
  double degree;                    // 100·(W − S)/S in binary64
  long long degree_shown;           // the degree in tenths of a per cent, rounded
  Category category;                // decided on degree_shown
  friend constexpr bool operator==(const SurveyJudgement&, const SurveyJudgement&) = default;
};

// Returns the judgement of weight by the survey at height; nullopt where the
// survey does not cover the height. Assumes weight is a finite number.
constexpr std::optional<SurveyJudgement> judge_survey(const SurveyStandard& standard, Sex sex,
                                                      double height, double weight) {
  const auto s = survey_standard_weight(standard, sex, height);
  if (!s) return std::nullopt;
  const double degree = 100.0 * (weight - *s) / *s;
  const long long shown = round_scaled(degree, 1);
  return SurveyJudgement{*s, round_scaled(*s, 2), degree, shown, survey_category(shown)};
}

// What the 1997 table says of a child.
enum class TableOutcome { Judged, NotJudgeable, OutOfRange };

struct TableJudgement {
  TableOutcome outcome;
  std::optional<Category> category;       // when Judged
  std::optional<double> standard_weight;  // the child's own row's, unless OutOfRange
  friend constexpr bool operator==(const TableJudgement&, const TableJudgement&) = default;
};

// Returns the 1997 table's judgement, the classic program's: OutOfRange
// outside 70.1..117.5 cm, NotJudgeable when the weight is more than 40 %
// below every candidate row.
constexpr TableJudgement judge_table_1997(Sex sex, double height, double weight) {
  if (!(height >= kTableMinimumHeight && height <= kTableMaximumHeight)) {
    return {TableOutcome::OutOfRange, std::nullopt, std::nullopt};
  }
  const auto rows = candidate_rows(sex, height);
  const double own_row = rows.front().weight;
  const auto category =
      find_category_from(sex, std::tuple_size_v<StandardWeightTable> - rows.size(), weight);
  if (!category) return {TableOutcome::NotJudgeable, std::nullopt, own_row};
  return {TableOutcome::Judged, category, own_row};
}

// Returns true for the two extremes, which call for a medical examination.
constexpr bool is_extreme(Category category) {
  return category == Category::TooHeavy || category == Category::TooThin;
}

}  // namespace yoji
