// SPDX-License-Identifier: MIT
// The degree of obesity: six classes of weight against the standard weight,
// bounded at +30 %, +20 %, +15 %, -15 %, -20 % and, lowest, -40 %.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "judgement/entry_record.hpp"
#include "judgement/standard_weight_tables.hpp"
#include "judgement/threshold_arithmetic.hpp"

namespace yoji {

// The six judgements, from the heaviest to the lightest.
enum class Category { TooHeavy, SomewhatTooHeavy, Plumpish, Standard, Thin, TooThin };

// The weight thresholds of one standard weight, in kilograms.
struct Thresholds {
  double limit_plus30;
  double limit_plus20;
  double limit_plus15;
  double limit_minus15;
  double limit_minus20;
  double limit_minus40;
};

// Returns the six thresholds of the standard weight s (a positive double),
// each S ± S·k with the product and sum carried at 64 bits.
constexpr Thresholds thresholds_of(double s) {
  return {
      extended::threshold(s, 0.3, true),  extended::threshold(s, 0.2, true),
      extended::threshold(s, 0.15, true), extended::threshold(s, 0.15, false),
      extended::threshold(s, 0.2, false), extended::threshold(s, 0.4, false),
  };
}

// Returns the class of weight against the thresholds of a standard weight;
// a weight on a threshold goes to the heavier class; nullopt below -40 %.
constexpr std::optional<Category> classify_against(double weight, const Thresholds& t) {
  if (weight >= t.limit_plus30) return Category::TooHeavy;
  if (weight >= t.limit_plus20) return Category::SomewhatTooHeavy;
  if (weight >= t.limit_plus15) return Category::Plumpish;
  if (weight >= t.limit_minus15) return Category::Standard;
  if (weight >= t.limit_minus20) return Category::Thin;
  if (weight >= t.limit_minus40) return Category::TooThin;
  return std::nullopt;
}

// Returns the class of weight against the standard weight; nullopt below -40 %.
constexpr std::optional<Category> classify_weight(double weight, double standard_weight) {
  return classify_against(weight, thresholds_of(standard_weight));
}

// Returns the thresholds of every row of a table, in table order.
constexpr std::array<Thresholds, std::tuple_size_v<StandardWeightTable>> table_thresholds(
    const StandardWeightTable& table) {
  std::array<Thresholds, std::tuple_size_v<StandardWeightTable>> all{};
  for (std::size_t i = 0; i < table.size(); ++i) all[i] = thresholds_of(table[i].weight);
  return all;
}

// The thresholds of both tables' rows, computed while compiling.
inline constexpr auto kBoysThresholds = table_thresholds(kBoysStandardWeights);
inline constexpr auto kGirlsThresholds = table_thresholds(kGirlsStandardWeights);

// Returns the class of the first of the sex's rows from first_row on that
// gives one (lower rows are tried while the weight is more than 40 % below);
// nullopt when no row does.
constexpr std::optional<Category> find_category_from(Sex sex, std::size_t first_row,
                                                     double weight) {
  const auto& thresholds = sex == Sex::Boy ? kBoysThresholds : kGirlsThresholds;
  for (std::size_t i = first_row; i < thresholds.size(); ++i) {
    if (const auto category = classify_against(weight, thresholds[i])) return category;
  }
  return std::nullopt;
}

// Returns the class of the first candidate row of sex and height that gives
// one (lower rows are tried while the weight is more than 40 % below);
// nullopt when no row does.
constexpr std::optional<Category> find_category(Sex sex, double height, double weight) {
  const std::size_t rows = std::tuple_size_v<StandardWeightTable>;
  return find_category_from(sex, rows - candidate_rows(sex, height).size(), weight);
}

}  // namespace yoji
