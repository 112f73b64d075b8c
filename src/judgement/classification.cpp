// SPDX-License-Identifier: MIT
#include "judgement/classification.hpp"

namespace yoji {

namespace {

// Returns true when every row's thresholds descend from +30 % to -40 %.
constexpr bool thresholds_descend() {
  for (const auto* table : {&kBoysThresholds, &kGirlsThresholds}) {
    for (const Thresholds& t : *table) {
      if (!(t.limit_plus30 > t.limit_plus20 && t.limit_plus20 > t.limit_plus15 &&
            t.limit_plus15 > t.limit_minus15 && t.limit_minus15 > t.limit_minus20 &&
            t.limit_minus20 > t.limit_minus40)) {
        return false;
      }
    }
  }
  return true;
}

static_assert(thresholds_descend());
// Boys 14.9 kg (row 9): +20 % lies at 17.88 or just below, where plain
// double arithmetic puts it just above.
static_assert(kBoysThresholds[8].limit_plus20 <= 17.88);
// Boys 8.4 kg (row 20): -20 % lies at 6.72 or just below.
static_assert(kBoysThresholds[19].limit_minus20 <= 6.72);
// Boys 19.6 kg (row 3): +20 % lies just above 23.52.
static_assert(kBoysThresholds[2].limit_plus20 > 23.52);
// Girls 8.2 kg (row 20): -40 % lies just below 4.92.
static_assert(kGirlsThresholds[19].limit_minus40 < 4.92 &&
              kGirlsThresholds[19].limit_minus40 > 4.91);

}  // namespace

}  // namespace yoji
