// SPDX-License-Identifier: MIT
// The weight thresholds S + S·k and S − S·k as the x87 extended format gives
// them: the product and the sum or difference each rounded to a 64-bit
// significand (nearest, ties to even), and only the finished value rounded to
// double. Plain double arithmetic rounds the product to 53 bits first and
// gives a different threshold for some standard weights, and with it a
// different judgement for some two-decimal weights.
//
// The arithmetic works on the significands as integers, so the result is the
// same bit for bit on every platform and compiler, and it can be evaluated
// while compiling.
#pragma once

#include <bit>
#include <cstdint>

namespace yoji::extended {

// An unsigned 128-bit integer: wide enough for the exact product of two
// double significands and the exact sum of two aligned 64-bit significands.
struct Wide {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  friend constexpr bool operator==(const Wide&, const Wide&) = default;
};

constexpr bool operator<(const Wide& a, const Wide& b) {
  return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

constexpr Wide operator+(const Wide& a, const Wide& b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

// Assumes b <= a.
constexpr Wide operator-(const Wide& a, const Wide& b) {
  return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

// Assumes 0 <= n < 128.
constexpr Wide shift_left(const Wide& a, int n) {
  if (n == 0) return a;
  if (n >= 64) return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}

// Assumes 0 <= n < 128.
constexpr Wide shift_right(const Wide& a, int n) {
  if (n == 0) return a;
  if (n >= 64) return {0, a.hi >> (n - 64)};
  return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}

// Returns the number of significant bits of a (0 for zero).
constexpr int bit_length(const Wide& a) {
  return a.hi != 0 ? 128 - std::countl_zero(a.hi) : 64 - std::countl_zero(a.lo);
}

// Returns the exact 128-bit product of two 64-bit integers.
constexpr Wide multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const std::uint64_t low = a_lo * b_lo;
  const std::uint64_t middle1 = a_hi * b_lo;
  const std::uint64_t middle2 = a_lo * b_hi;
  const std::uint64_t high = a_hi * b_hi;
  const std::uint64_t carry =
      ((low >> 32) + (middle1 & 0xFFFFFFFFu) + (middle2 & 0xFFFFFFFFu)) >> 32;
  return {high + (middle1 >> 32) + (middle2 >> 32) + carry,
          low + (middle1 << 32) + (middle2 << 32)};
}

// A binary floating-point value significand · 2^exponent.
struct Binary {
  std::uint64_t significand;
  int exponent;
};

// Returns value · 2^exponent rounded to nearest (ties to even) with exactly
// `bits` significant bits (1..64). Assumes value != 0.
constexpr Binary round_to_bits(const Wide& value, int exponent, int bits) {
  const int length = bit_length(value);
  if (length <= bits) {
    return {shift_left(value, bits - length).lo, exponent - (bits - length)};
  }
  int shift = length - bits;
  const Wide quotient = shift_right(value, shift);
  const Wide remainder = value - shift_left(quotient, shift);
  const Wide half = shift_left(Wide{0, 1}, shift - 1);
  std::uint64_t q = quotient.lo;
  if (half < remainder || (remainder == half && (q & 1) != 0)) ++q;
  if (bits < 64 ? q == (std::uint64_t{1} << bits) : q == 0) {  // the carry made it one bit longer
    q = std::uint64_t{1} << (bits - 1);
    ++shift;
  }
  return {q, exponent + shift};
}

// Returns the 53-bit significand and exponent of a positive normal double.
constexpr Binary split_double(double x) {
  const auto bits = __builtin_bit_cast(std::uint64_t, x);
  const int biased = static_cast<int>(bits >> 52);
  return {(bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52), biased - 1075};
}

// Returns the double of a 53-bit significand; assumes the value is a normal double.
constexpr double join_double(const Binary& b) {
  const auto biased = static_cast<std::uint64_t>(b.exponent + 1075);
  return __builtin_bit_cast(double,
                            (biased << 52) | (b.significand & ((std::uint64_t{1} << 52) - 1)));
}

// Returns S + S·k (add) or S − S·k, with the product and the sum carried at
// 64 bits and the result rounded once to double. Assumes S is a positive
// normal double, 2^-60 <= k <= 0.5, and the result is a normal double.
constexpr double threshold(double s, double k, bool add) {
  const Binary a = split_double(s);
  const Binary m = split_double(k);
  const Binary product =
      round_to_bits(multiply(a.significand, m.significand), a.exponent + m.exponent, 64);
  // S as a 64-bit significand; the product is smaller, by at most 2^62.
  const Binary whole{a.significand << 11, a.exponent - 11};
  const int gap = whole.exponent - product.exponent;
  const Wide aligned_whole = shift_left(Wide{0, whole.significand}, gap);
  const Wide part{0, product.significand};
  const Wide exact = add ? aligned_whole + part : aligned_whole - part;
  const Binary extended = round_to_bits(exact, product.exponent, 64);
  return join_double(round_to_bits(Wide{0, extended.significand}, extended.exponent, 53));
}

}  // namespace yoji::extended
