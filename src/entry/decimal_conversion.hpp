// SPDX-License-Identifier: MIT
// The conversion of a decimal number, read as digits and an exponent, to the
// nearest binary64 value. Exact integer arithmetic, so that every front end
// and every standard library gives the same bits.
#pragma once

#include <string_view>

namespace yoji {

// Returns the binary64 value nearest to ±whole.fraction × 10^exponent, ties
// to even (as std::from_chars rounds); assumes both texts are ASCII digits,
// at most 25 of them in all, and exponent within -99..99. Zero keeps its sign.
double nearest_double(bool negative, std::string_view whole_digits,
                      std::string_view fraction_digits, int exponent);

}  // namespace yoji
