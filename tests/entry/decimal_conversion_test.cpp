// SPDX-License-Identifier: MIT
// The decimal conversion, bit for bit against the C++ library's correctly
// rounded std::from_chars: on every number the height and weight fields can
// hold, on a large random sample of decimal texts, and on texts at and next
// to the midpoints between two doubles.
#include "entry/entry_fields.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace yoji {
namespace {

struct Decimal {
  bool negative;
  std::string whole;
  std::string fraction;
  int exponent;
};

std::uint64_t bits(double d) {
  std::uint64_t b = 0;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double library_value(const Decimal& d) {
  const std::string text = (d.negative ? "-" : "") + (d.whole.empty() ? "0" : d.whole) + "." +
                           d.fraction + "0e" + std::to_string(d.exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(error, std::errc()) << text;
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return value;
}

// Compares the two conversions of many decimals; keeps the first mismatches.
class Comparison {
 public:
  void check(const Decimal& d) {
    ++checked_;
    const double ours = nearest_double(d.negative, d.whole, d.fraction, d.exponent);
    const double theirs = library_value(d);
    if (bits(ours) == bits(theirs)) return;
    if (++mismatches_ <= 10) {
      char line[200];
      std::snprintf(line, sizeof line, "%s%s.%se%d: %a, expected %a\n", d.negative ? "-" : "",
                    d.whole.c_str(), d.fraction.c_str(), d.exponent, ours, theirs);
      report_ += line;
    }
  }
  std::size_t checked() const { return checked_; }
  std::size_t mismatches() const { return mismatches_; }
  const std::string& report() const { return report_; }

 private:
  std::size_t checked_ = 0;
  std::size_t mismatches_ = 0;
  std::string report_;
};

// Returns the digits of n, zero-padded to width.
std::string digits(std::uint64_t n, int width) {
  std::string s(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, n /= 10)
    s[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
  return s;
}

// An exponent part of a field text and the bytes it takes: none, "%",
// "e5", "e-5" or "e12", "e-12" ("e", "e+5", "e05" give values these give).
struct ExponentPart {
  int exponent;
  int length;
};

std::vector<ExponentPart> exponent_parts() {
  std::vector<ExponentPart> parts{{0, 0}, {-2, 1}};
  for (int e = 1; e <= 9; ++e) parts.push_back({e, 2});
  for (int e = 1; e <= 9; ++e) parts.push_back({-e, 3});
  for (int e = 10; e <= 99; ++e) parts.push_back({e, 3});
  for (int e = 10; e <= 99; ++e) parts.push_back({-e, 4});
  return parts;
}

// Every decimal a field of at most max_bytes can hold: a sign, digits with at
// most one point, an exponent part.
void check_every_field_text(Comparison& comparison, int max_bytes) {
  const auto parts = exponent_parts();
  for (int length = 1; length <= max_bytes; ++length) {
    // point == length: no point; else the point stands after `point` digits.
    for (int point = 0; point <= length; ++point) {
      const int digit_count = point == length ? length : length - 1;
      if (digit_count == 0) continue;
      std::uint64_t count = 1;
      for (int i = 0; i < digit_count; ++i) count *= 10;
      for (std::uint64_t n = 0; n < count; ++n) {
        const std::string all = digits(n, digit_count);
        const auto whole_length = static_cast<std::size_t>(point == length ? length : point);
        Decimal d{false, all.substr(0, whole_length), all.substr(whole_length), 0};
        for (const auto& part : parts) {
          for (const int sign_length : {0, 1}) {
            if (length + part.length + sign_length > max_bytes) continue;
            d.negative = sign_length == 1;
            d.exponent = part.exponent;
            comparison.check(d);
          }
        }
      }
    }
  }
}

TEST(NearestDouble, EveryNumberOfTheHeightAndWeightFields) {
  // The height field takes 6 bytes, the weight field 5: the weight's texts
  // are among the height's.
  Comparison comparison;
  check_every_field_text(comparison, 6);
  EXPECT_GT(comparison.checked(), 2'000'000u);
  EXPECT_EQ(comparison.mismatches(), 0u) << comparison.report();
}

TEST(NearestDouble, RandomDecimalTexts) {
  std::mt19937_64 random(20251220);
  Comparison comparison;
  for (int i = 0; i < 1'000'000; ++i) {
    const int digit_count = static_cast<int>(random() % 25) + 1;
    const int whole_length = static_cast<int>(random() % static_cast<unsigned>(digit_count + 1));
    std::string all;
    for (int k = 0; k < digit_count; ++k) all.push_back(static_cast<char>('0' + random() % 10));
    comparison.check({random() % 2 == 0, all.substr(0, static_cast<std::size_t>(whole_length)),
                      all.substr(static_cast<std::size_t>(whole_length)),
                      static_cast<int>(random() % 199) - 99});
  }
  EXPECT_EQ(comparison.mismatches(), 0u) << comparison.report();
}

// Returns the decimal of a "%.*Le" text: one digit, a point, digits, an exponent.
Decimal from_scientific(const std::string& text) {
  const auto e = text.find('e');
  return {false, text.substr(0, 1), text.substr(2, e - 2), std::stoi(text.substr(e + 1))};
}

TEST(NearestDouble, MidpointsBetweenDoublesAndTheirNeighbours) {
  std::mt19937_64 random(1997114);
  std::uniform_real_distribution<double> exponent_of_ten(-85.0, 85.0);
  Comparison comparison;
  // Exact halfway integers: 2^53 + 1, + 3, ... round to the even neighbour.
  for (std::uint64_t n = (std::uint64_t{1} << 53) + 1; n < (std::uint64_t{1} << 53) + 200; n += 2)
    comparison.check({false, std::to_string(n), "", 0});
  for (int i = 0; i < 200'000; ++i) {
    const double x = std::pow(10.0, exponent_of_ten(random));
    // The midpoint of x and the next double, exact in the 64-bit significand.
    const long double midpoint =
        (static_cast<long double>(x) + static_cast<long double>(std::nextafter(x, 1e300))) / 2;
    for (const int precision : {16, 17, 20, 24}) {
      char text[64];
      std::snprintf(text, sizeof text, "%.*Le", precision, midpoint);
      comparison.check(from_scientific(text));
    }
  }
  // Midpoints written exactly in 25 digits: the odd integers between 2^53
  // and 2^54 lie halfway between two doubles, and so do they times 2^-k.
  for (int k = 0; k <= 9; ++k) {
    for (const std::uint64_t first : {std::uint64_t{1} << 52, (std::uint64_t{1} << 53) - 8}) {
      for (std::uint64_t m = first; m < first + 8; ++m) {
        char text[64];
        std::snprintf(text, sizeof text, "%.24Le",
                      std::ldexp(static_cast<long double>(2 * m + 1), -k));
        comparison.check(from_scientific(text));
      }
    }
  }
  EXPECT_EQ(comparison.mismatches(), 0u) << comparison.report();
}

TEST(NearestDouble, SignedZeroAndLeadingZeros) {
  EXPECT_EQ(bits(nearest_double(true, "000", "00", 5)), bits(-0.0));
  EXPECT_EQ(bits(nearest_double(false, "", "0", -99)), bits(0.0));
  EXPECT_EQ(nearest_double(false, "0000000000000000000000095", "", -1), 9.5);
  EXPECT_EQ(nearest_double(false, "", "0000000000000000000000001", 99), 1e74);
}

}  // namespace
}  // namespace yoji
