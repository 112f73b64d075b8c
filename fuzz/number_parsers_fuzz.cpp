// SPDX-License-Identifier: MIT
// Fuzzes the two number parsers of the entry fields with arbitrary texts.
//
// parse_integer_text is checked against a reading of its own grammar here
// (blanks and control bytes, an optional "-", digits, blanks), with the
// value range of long long; parse_decimal_text against the properties every
// accepted field value relies on: finite, and read back unchanged.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "entry/entry_fields.hpp"
#include "terminal/keyboard.hpp"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

bool is_low(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Returns the integer the text stands for, saturated beyond 2^64, or nullopt for no integer.
std::optional<__int128> integer_text_value(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && is_low(t[i])) ++i;
  bool negative = false;
  if (i < t.size() && t[i] == '-') {
    negative = true;
    ++i;
    while (i < t.size() && is_low(t[i])) ++i;
  }
  const std::size_t first = i;
  __int128 value = 0;
  constexpr __int128 kCeiling = static_cast<__int128>(1) << 64;
  for (; i < t.size() && is_digit(t[i]); ++i) {
    value = value * 10 + (t[i] - '0');
    if (value > kCeiling) value = kCeiling;
  }
  if (i == first) return std::nullopt;
  for (; i < t.size(); ++i) {
    if (!is_low(t[i])) return std::nullopt;
  }
  return negative ? -value : value;
}

void check_integer(std::string_view text) {
  const auto parsed = yoji::parse_integer_text(text);
  const auto expected = integer_text_value(text);
  const bool fits = expected && *expected >= INT64_MIN && *expected <= INT64_MAX;
  check(parsed.has_value() == fits, "an integer text is accepted exactly when it fits");
  if (!parsed) return;
  check(*parsed == *expected, "the integer has the value of its digits");
  const auto again = yoji::parse_integer_text(std::to_string(*parsed));
  check(again && *again == *parsed, "an accepted integer reads back unchanged");
}

void check_decimal(std::string_view text) {
  const auto parsed = yoji::parse_decimal_text(text);
  if (text.empty() || text.size() > 25) {
    check(!parsed, "empty texts and texts over 25 bytes are no number");
    return;
  }
  if (text.size() < 25) {
    // The number ends at the first byte that cannot continue it.
    std::string longer(text);
    longer.push_back('x');
    const auto extended = yoji::parse_decimal_text(longer);
    check(parsed.has_value() == extended.has_value(), "a trailing letter changes nothing");
    if (parsed) check(*parsed == *extended, "a trailing letter keeps the value");
  }
  if (!parsed) return;
  check(std::isfinite(*parsed), "a decimal number is finite");
  check(text.find_first_of("0123456789") != std::string_view::npos, "a number has a digit");
  if (std::signbit(*parsed))
    check(text.find('-') != std::string_view::npos, "a sign needs a minus");

  // Written with 17 significant digits, the value reads back exactly.
  char written[40];
  std::snprintf(written, sizeof written, "%.17e", *parsed);
  const int exponent = std::atoi(std::strchr(written, 'e') + 1);
  if (exponent >= -99 && exponent <= 99) {
    const auto again = yoji::parse_decimal_text(written);
    check(again && *again == *parsed, "an accepted decimal reads back unchanged");
  }
  // A text of digits alone is the nearest double to the integer it writes.
  if (text.find_first_not_of("0123456789") == std::string_view::npos) {
    check(*parsed == std::strtod(std::string(text).c_str(), nullptr), "digits read as strtod does");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_integer(text);
  check_decimal(text);
  return 0;
}
