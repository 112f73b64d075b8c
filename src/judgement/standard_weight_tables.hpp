// SPDX-License-Identifier: MIT
// The standard weight by height of boys and girls aged one to five, as
// announced on 1997-11-4, and the rows a height is judged against.
#pragma once

#include <array>
#include <span>

#include "judgement/entry_record.hpp"

namespace yoji {

// One row: the row height in centimetres and its standard weight in kilograms.
struct StandardWeightRow {
  double height;
  double weight;
};

// Twenty rows in descending order of row height, 117.5 cm down to 70.0 cm.
using StandardWeightTable = std::array<StandardWeightRow, 20>;

inline constexpr StandardWeightTable kBoysStandardWeights = {{
    {117.5, 21.4}, {115.0, 20.5}, {112.5, 19.6}, {110.0, 18.8}, {107.5, 17.9},
    {105.0, 17.2}, {102.5, 16.4}, {100.0, 15.6}, {97.5, 14.9},  {95.0, 14.2},
    {92.5, 13.5},  {90.0, 12.9},  {87.5, 12.2},  {85.0, 11.6},  {82.5, 11.0},
    {80.0, 10.5},  {77.5, 9.9},   {75.0, 9.4},   {72.5, 8.9},   {70.0, 8.4},
}};

inline constexpr StandardWeightTable kGirlsStandardWeights = {{
    {117.5, 21.6}, {115.0, 20.6}, {112.5, 19.7}, {110.0, 18.8}, {107.5, 17.9},
    {105.0, 17.0}, {102.5, 16.2}, {100.0, 15.4}, {97.5, 14.6},  {95.0, 13.9},
    {92.5, 13.2},  {90.0, 12.5},  {87.5, 11.9},  {85.0, 11.3},  {82.5, 10.7},
    {80.0, 10.1},  {77.5, 9.6},   {75.0, 9.1},   {72.5, 8.6},   {70.0, 8.2},
}};

// Returns the table of the sex: the boys' for Boy, the girls' for Girl.
constexpr const StandardWeightTable& standard_weight_table(Sex sex) {
  return sex == Sex::Boy ? kBoysStandardWeights : kGirlsStandardWeights;
}

// Returns, in table order, the rows of the sex's table whose row height is
// strictly below height: the child's own row first, then every lower row.
// Empty for a height of 70.0 cm or less.
constexpr std::span<const StandardWeightRow> candidate_rows(Sex sex, double height) {
  const StandardWeightTable& table = standard_weight_table(sex);
  std::size_t first = 0;
  while (first < table.size() && !(height > table[first].height)) ++first;
  return std::span<const StandardWeightRow>(table).subspan(first);
}

}  // namespace yoji
