// SPDX-License-Identifier: MIT
#include "entry/entry_fields.hpp"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace yoji {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
// The cast matters where char is signed: bytes from 0x80 up, such as those of Japanese text, would
// be negative there and pass as blanks.
bool is_blank_or_control(char c) {
  return static_cast<std::uint8_t>(c) <= 0x20;
}

// One attempt of a field: blank, bell, flush, the line between the two
// sequences; returns the text typed.
std::string read_field(Context& context, Position position, int width) {
  Console& console = context.console;
  console.move_cursor(position.row, position.column);
  console.write_spaces(width);
  console.move_cursor(position.row, position.column);
  console.beep();
  // Keys typed before the bell are dropped here, so an answer cannot be given ahead of its field.
  context.keyboard.flush_keyboard();
  console.before_entry_sequence();
  // One character more than the field holds may be read, so "12" in a field of width 1 arrives as
  // "12" and fails the range check instead of passing as 1.
  std::string text = context.keyboard.read_line(static_cast<std::size_t>(width) + 1);
  console.after_entry_sequence();
  return text;
}

}  // namespace

// The whole text must fit the pattern: " - 12 " gives -12, while "+5", "1 2" and "3.0" give
// nullopt.
std::optional<long long> parse_integer_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank_or_control(text[i])) ++i;
  if (i == text.size()) return std::nullopt;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
    while (i < text.size() && is_blank_or_control(text[i])) ++i;
  }
  const std::size_t digits = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == digits) return std::nullopt;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (!is_blank_or_control(text[k])) return std::nullopt;
  }
  // Sign and digits are joined afresh because std::from_chars takes no blanks between them: "- 12"
  // is converted from "-12".
  std::string number = negative ? "-" : "";
  number.append(text.substr(digits, i - digits));
  long long value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

// Puts the parts back into one text and converts that, so rounding happens once: true, "12", "5"
// and -2 become "-12.5e-2", which gives -0.125. Scaling a converted 12.5 by a power of ten could
// round twice.
double nearest_double(bool negative, std::string_view whole_digits,
                      std::string_view fraction_digits, int exponent) {
  std::string number = negative ? "-" : "";
  number.append(whole_digits.empty() ? "0" : whole_digits);
  if (!fraction_digits.empty()) number.append(".").append(fraction_digits);
  number.append("e").append(std::to_string(exponent));
  double value = 0;
  fast_float::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}

std::optional<double> parse_decimal_text(std::string_view text) {
  // The limit of 25 characters also keeps the digits within what nearest_double assumes.
  if (text.empty() || text.size() > 25) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string whole, fraction;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      (point ? fraction : whole).push_back(text[i]);
    } else if (text[i] == '.' && !point) {
      // A second point ends the number, so "1.2.3" is read as 1.2; text after the number is
      // ignored, unlike in parse_integer_text.
      point = true;
    } else {
      break;
    }
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  int exponent = 0;
  if (i < text.size() && text[i] == '%') {
    exponent = -2;
  } else if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // Growth stops once the value passes 99, so a long row of digits cannot overflow the int,
      // and leading zeros do no harm: "1e0005" has exponent 5. An "e" without digits leaves the
      // exponent 0.
      if (exponent <= 99) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent > 99) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  return nearest_double(negative, whole, fraction, exponent);
}

long long ask_integer(Context& context, Position position, int width, long long minimum,
                      long long maximum) {
  for (;;) {
    const auto value = parse_integer_text(read_field(context, position, width));
    // Unreadable text and a value out of range are treated alike: the field is blanked and asked
    // again, without a message.
    if (value && *value >= minimum && *value <= maximum) return *value;
  }
}

double ask_decimal(Context& context, Position position, int width, double minimum, double maximum) {
  for (;;) {
    const auto value = parse_decimal_text(read_field(context, position, width));
    if (value && *value >= minimum && *value <= maximum) return *value;
  }
}

}  // namespace yoji
