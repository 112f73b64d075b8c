// SPDX-License-Identifier: MIT
// Fuzzes the judgement's threshold arithmetic against the x87 extended
// format itself: on x86-64, long double is that format, so S + S·k computed
// in long double and then rounded to double is the value every threshold
// must have. Also checks that classify_weight agrees with those thresholds.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "judgement/classification.hpp"
#include "judgement/threshold_arithmetic.hpp"

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended format (x86-64)");

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Returns S + S·k or S − S·k with the product and the sum each rounded to
// 64 bits, then the result to double.
double x87_threshold(double s, double k, bool add) {
  volatile long double product = static_cast<long double>(s) * static_cast<long double>(k);
  volatile long double sum = add ? s + product : s - product;
  return static_cast<double>(sum);
}

// Returns the double of the 52 fraction bits of bytes and the exponent e.
double make_double(const std::uint8_t* bytes, int e) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  bits &= (std::uint64_t{1} << 52) - 1;
  return std::bit_cast<double>(bits | static_cast<std::uint64_t>(1023 + e) << 52);
}

// The factors of the judgement's six thresholds.
constexpr double kFactors[] = {0.3, 0.2, 0.15, 0.4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 27) return 0;
  // A standard weight and a weight of any significand, within 2^±31, and a
  // factor in [2^-60, 0.5]: the domain the arithmetic is written for.
  const double s = make_double(data, data[24] % 64 - 32);
  const double w = make_double(data + 8, data[25] % 64 - 32);
  const double k =
      data[26] < 64 ? kFactors[data[26] % 4] : make_double(data + 16, -2 - data[26] % 59);
  check(yoji::extended::threshold(s, k, true) == x87_threshold(s, k, true),
        "S + S*k as the x87 gives it");
  check(yoji::extended::threshold(s, k, false) == x87_threshold(s, k, false),
        "S - S*k as the x87 gives it");

  // The six thresholds of the judgement, and the class of a weight against them.
  const double limits[] = {x87_threshold(s, 0.3, true),  x87_threshold(s, 0.2, true),
                           x87_threshold(s, 0.15, true), x87_threshold(s, 0.15, false),
                           x87_threshold(s, 0.2, false), x87_threshold(s, 0.4, false)};
  const double limit = limits[data[25] % 6];
  for (const double weight : {w, limit, std::nextafter(limit, 0.0)}) {
    const auto category = yoji::classify_weight(weight, s);
    int expected = 0;
    while (expected < 6 && weight < limits[expected]) ++expected;
    if (expected == 6) {
      check(!category.has_value(), "no class more than 40 % below");
    } else {
      check(category.has_value() && static_cast<int>(*category) == expected,
            "the class is the first threshold the weight reaches");
    }
  }
  return 0;
}
