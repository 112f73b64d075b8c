// SPDX-License-Identifier: MIT
#include "batch/child_fields.hpp"

#include <fast_float/fast_float.h>

#include <cstdint>
#include <string>

#include "codec/utf8.hpp"

namespace yoji::batch {

std::string normalise_field(std::string_view field) {
  std::string out;
  sjis::Utf8Decoder decoder;
  for (const char byte : field) {
    const sjis::Utf8Step step = decoder.feed(static_cast<std::uint8_t>(byte));
    if (step.malformed != 0) out.append("\xEF\xBF\xBD");
    if (!step.complete) continue;
    char32_t c = step.character;
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    if (c == 0x3000) c = ' ';
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    char bytes[4];
    out.append(bytes, sjis::write_utf8(c, bytes));
  }
  const auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The words of each sex, normalised.
constexpr std::string_view kBoyWords[] = {"1", "男", "男児", "男の子", "m", "boy", "male"};
constexpr std::string_view kGirlWords[] = {"2", "女", "女児", "女の子", "f", "girl", "female"};

// Returns the sex of text as normalise gives it, nullopt for other words.
std::optional<Sex> sex_of_word(std::string_view text) {
  for (const std::string_view boy : kBoyWords) {
    if (text == boy) return Sex::Boy;
  }
  for (const std::string_view girl : kGirlWords) {
    if (text == girl) return Sex::Girl;
  }
  return std::nullopt;
}

// Returns true when text is one or more ASCII digits and points, which
// normalise leaves as they are.
bool is_plain_number(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_digit(c) && c != '.') return false;
  }
  return true;
}

// Returns the number of text: ASCII digits with at most one point.
std::optional<double> number_of(std::string_view text) {
  // fast_float checks the rest; it would also take a sign, "inf" or "nan".
  if (text.empty() || !(is_digit(text.front()) || text.front() == '.')) return std::nullopt;
  double value = 0;
  const auto [end, error] = fast_float::from_chars(text.data(), text.data() + text.size(), value,
                                                   fast_float::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Sex> parse_sex(std::string_view field) {
  // A word as written is its own normal form: most fields need no normalising.
  if (const auto sex = sex_of_word(field)) return sex;
  return sex_of_word(normalise_field(field));
}

std::optional<double> parse_measure(std::string_view field, std::string_view unit) {
  // A plain number as written is its own normal form.
  if (const auto value = number_of(field)) return value;
  std::string text = normalise_field(field);
  if (text.size() >= unit.size() && text.ends_with(unit)) {
    text.resize(text.size() - unit.size());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  }
  return number_of(text);
}

std::optional<long long> parse_age(std::string_view field) {
  std::string text = is_plain_number(field) ? std::string(field) : normalise_field(field);
  for (const std::string_view unit : {"歳", "才"}) {
    if (text.ends_with(unit)) text.resize(text.size() - unit.size());
  }
  if (text.empty() || text.size() > 3) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace yoji::batch
