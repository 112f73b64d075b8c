// SPDX-License-Identifier: MIT
#include "entry/decimal_conversion.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace yoji {

namespace {

// An unsigned integer of up to 512 bits, little-endian 32-bit words. The
// largest value needed is below 2^470: 25 digits times 10^99, or 10^124
// shifted left by 56.
class BigUint {
 public:
  static constexpr std::size_t kWords = 16;

  // Multiplies by factor; assumes the product fits.
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t p = std::uint64_t{words_[i]} * factor + carry;
      words_[i] = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0) words_[used_++] = static_cast<std::uint32_t>(carry);
    trim();
  }

  // Adds a small value; assumes the sum fits.
  void add(std::uint32_t value) {
    std::uint64_t carry = value;
    for (std::size_t i = 0; carry != 0; ++i) {
      if (i == used_) ++used_;
      const std::uint64_t s = std::uint64_t{words_[i]} + carry;
      words_[i] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
  }

  // Multiplies by 10^n; assumes the product fits.
  void multiply_by_power_of_ten(int n) {
    for (; n >= 9; n -= 9) multiply(1000000000U);
    std::uint32_t rest = 1;
    for (; n > 0; --n) rest *= 10;
    multiply(rest);
  }

  // Shifts left by n bits; assumes the result fits.
  void shift_left(int n) {
    const auto words = static_cast<std::size_t>(n / 32);
    const auto bits = static_cast<unsigned>(n % 32);
    if (used_ == 0) return;
    std::size_t top = used_ + words;
    for (std::size_t i = used_; i-- > 0;) {
      const std::uint32_t w = words_[i];
      if (bits != 0) {
        if (i + words + 1 < kWords) words_[i + words + 1] |= w >> (32 - bits);
        words_[i + words] = w << bits;
      } else {
        words_[i + words] = w;
      }
    }
    for (std::size_t i = 0; i < words; ++i) words_[i] = 0;
    used_ = top + 1 <= kWords ? top + 1 : kWords;
    trim();
  }

  // Shifts right by one bit.
  void halve() {
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint32_t above = i + 1 < used_ ? words_[i + 1] : 0;
      words_[i] = (words_[i] >> 1) | (above << 31);
    }
    trim();
  }

  // Subtracts other; assumes other <= *this.
  void subtract(const BigUint& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      std::int64_t d = std::int64_t{words_[i]} - (i < other.used_ ? other.words_[i] : 0) - borrow;
      borrow = d < 0 ? 1 : 0;
      if (d < 0) d += std::int64_t{1} << 32;
      words_[i] = static_cast<std::uint32_t>(d);
    }
    trim();
  }

  // Returns the number of significant bits; 0 for zero.
  int bit_length() const {
    if (used_ == 0) return 0;
    int bits = static_cast<int>(used_ - 1) * 32;
    for (std::uint32_t top = words_[used_ - 1]; top != 0; top >>= 1) ++bits;
    return bits;
  }

  bool is_zero() const { return used_ == 0; }

  // Returns true when *this >= other.
  bool at_least(const BigUint& other) const {
    if (used_ != other.used_) return used_ > other.used_;
    for (std::size_t i = used_; i-- > 0;) {
      if (words_[i] != other.words_[i]) return words_[i] > other.words_[i];
    }
    return true;
  }

 private:
  void trim() {
    while (used_ > 0 && words_[used_ - 1] == 0) --used_;
  }

  std::array<std::uint32_t, kWords> words_{};
  std::size_t used_ = 0;
};

}  // namespace

double nearest_double(bool negative, std::string_view whole_digits,
                      std::string_view fraction_digits, int exponent) {
  // The value is digits × 10^scale = numerator / denominator.
  BigUint numerator;
  for (std::string_view part : {whole_digits, fraction_digits}) {
    for (const char c : part) {
      numerator.multiply(10);
      numerator.add(static_cast<std::uint32_t>(c - '0'));
    }
  }
  if (numerator.is_zero()) return negative ? -0.0 : 0.0;
  const int scale = exponent - static_cast<int>(fraction_digits.size());
  BigUint denominator;
  denominator.add(1);
  if (scale >= 0) {
    numerator.multiply_by_power_of_ten(scale);
  } else {
    denominator.multiply_by_power_of_ten(-scale);
  }

  // Scaled by 2^shift, the quotient lies in [2^54, 2^56): 55 or 56 bits, of
  // which 53 are kept and the rest, with the remainder, decide the rounding.
  const int shift = 55 + denominator.bit_length() - numerator.bit_length();
  if (shift >= 0) {
    numerator.shift_left(shift);
  } else {
    denominator.shift_left(-shift);
  }
  std::uint64_t quotient = 0;
  denominator.shift_left(55);
  for (int bit = 55; bit >= 0; --bit) {
    if (numerator.at_least(denominator)) {
      numerator.subtract(denominator);
      quotient |= std::uint64_t{1} << bit;
    }
    denominator.halve();
  }
  const bool inexact_below = !numerator.is_zero();

  int dropped = quotient >= (std::uint64_t{1} << 55) ? 3 : 2;
  std::uint64_t significand = quotient >> dropped;
  const std::uint64_t rest = quotient & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  if (rest > half || (rest == half && (inexact_below || (significand & 1) != 0))) {
    ++significand;
    if (significand == (std::uint64_t{1} << 53)) {
      significand >>= 1;
      ++dropped;
    }
  }
  const double magnitude = std::ldexp(static_cast<double>(significand), dropped - shift);
  return negative ? -magnitude : magnitude;
}

}  // namespace yoji
