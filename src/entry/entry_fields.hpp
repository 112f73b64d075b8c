// SPDX-License-Identifier: MIT
// The checked entry fields: a typed line parsed as an integer or a decimal
// number and asked again until it lies in the field's range.
#pragma once

#include <optional>
#include <string_view>

#include "terminal/console.hpp"
#include "terminal/context.hpp"

namespace yoji {

// Returns the integer of a text of blanks, an optional "-" and digits; nullopt
// for anything else or a value beyond long long.
std::optional<long long> parse_integer_text(std::string_view text);

// Returns the binary64 value nearest to ±whole.fraction × 10^exponent, ties
// to even, through fast_float; assumes both texts are ASCII digits, at most
// 25 of them in all, and exponent within -99..99. Zero keeps its sign.
double nearest_double(bool negative, std::string_view whole_digits,
                      std::string_view fraction_digits, int exponent);

// Returns the binary64 value nearest to the decimal number at the start of
// text (sign, digits, one ".", then "%" or an exponent); nullopt for none.
std::optional<double> parse_decimal_text(std::string_view text);

// Returns an integer in [minimum, maximum] typed into the field of width
// columns at position; blanks the field and rings the bell before every attempt.
long long ask_integer(Context& context, Position position, int width, long long minimum,
                      long long maximum);

// Returns a decimal number in [minimum, maximum] typed into the field of width
// columns at position; blanks the field and rings the bell before every attempt.
double ask_decimal(Context& context, Position position, int width, double minimum, double maximum);

}  // namespace yoji
