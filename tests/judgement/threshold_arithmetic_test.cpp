// SPDX-License-Identifier: MIT
// The extended-precision thresholds against the hardware that defines them.
#include "judgement/threshold_arithmetic.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <random>

#include "judgement/standard_weight_tables.hpp"

namespace yoji {
namespace {

TEST(ThresholdArithmetic, RoundsTiesToEven) {
  // 2^63 + 1 + 0.5 is a tie at 64 bits: it goes to the even 2^63 + 2.
  const extended::Wide tie =
      extended::shift_left({0, (std::uint64_t{1} << 63) + 1}, 1) + extended::Wide{0, 1};
  const extended::Binary even = extended::round_to_bits(tie, -1, 64);
  EXPECT_EQ(even.significand, (std::uint64_t{1} << 63) + 2);
  EXPECT_EQ(even.exponent, 0);
  // All ones rounds up into the next power of two.
  const extended::Binary carry = extended::round_to_bits({0, ~std::uint64_t{0}}, 0, 53);
  EXPECT_EQ(carry.significand, std::uint64_t{1} << 52);
  EXPECT_EQ(carry.exponent, 12);
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64

constexpr double kFactors[] = {0.3, 0.2, 0.15, 0.4};

// Returns the threshold as the x87 computes it with a 64-bit significand.
double x87_threshold(double s, double k, bool add) {
  const long double product = static_cast<long double>(s) * static_cast<long double>(k);
  const long double sum = add ? s + product : s - product;
  return static_cast<double>(sum);
}

void expect_same_as_x87(double s) {
  for (double k : kFactors) {
    for (bool add : {true, false}) {
      const double expected = x87_threshold(s, k, add);
      const double actual = extended::threshold(s, k, add);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
          << "S = " << s << ", k = " << k << (add ? " added" : " subtracted");
    }
  }
}

TEST(ThresholdArithmetic, MatchesX87ForEveryTableValue) {
  for (const auto* table : {&kBoysStandardWeights, &kGirlsStandardWeights}) {
    for (const StandardWeightRow& row : *table) expect_same_as_x87(row.weight);
  }
}

TEST(ThresholdArithmetic, MatchesX87ForRandomDoubles) {
  std::mt19937_64 random(19971104);
  // Two-decimal weights like the ones typed, then random significands over a
  // wide range of exponents.
  std::uniform_int_distribution<int> hundredths(200, 3500);
  for (int i = 0; i < 20000; ++i) expect_same_as_x87(hundredths(random) / 100.0);
  std::uniform_int_distribution<std::uint64_t> significand(0, (std::uint64_t{1} << 52) - 1);
  std::uniform_int_distribution<std::uint64_t> biased_exponent(1023 - 300, 1023 + 300);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = (biased_exponent(random) << 52) | significand(random);
    expect_same_as_x87(std::bit_cast<double>(bits));
  }
}

#endif

}  // namespace
}  // namespace yoji
