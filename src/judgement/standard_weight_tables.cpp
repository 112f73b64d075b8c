// SPDX-License-Identifier: MIT
#include "judgement/standard_weight_tables.hpp"

namespace yoji {

namespace {

// Returns true when the rows descend from 117.5 cm to 70.0 cm in steps of 2.5 cm.
constexpr bool rows_descend(const StandardWeightTable& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].height != 117.5 - 2.5 * static_cast<double>(i)) return false;
  }
  return true;
}

static_assert(rows_descend(kBoysStandardWeights) && rows_descend(kGirlsStandardWeights));
static_assert(candidate_rows(Sex::Boy, 117.5).front().weight == 20.5);
static_assert(candidate_rows(Sex::Girl, 70.1).size() == 1);

}  // namespace

}  // namespace yoji
