// SPDX-License-Identifier: MIT
// The codec's one mapping against the C library's iconv CP932: every single
// byte, every two-byte code and every code point.
#include "codec/cp932.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>

#include "support/iconv_oracle.hpp"

namespace yoji::sjis {
namespace {

using test::Iconv;

// Returns code as hex for a failure message.
std::string hex(std::uint32_t code) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << code;
  return s.str();
}

// Returns the code points iconv decodes bytes to, or nullopt.
std::optional<std::u32string> iconv_decode(Iconv& from_cp932, std::string_view bytes) {
  const auto out = from_cp932.convert(bytes);
  if (!out) return std::nullopt;
  return test::from_utf32le(*out);
}

// Returns the code points the codec decodes the two bytes to, read as CP932
// reads them: a pair, or two single bytes; nullopt when either is undefined.
std::optional<std::u32string> codec_decode(std::uint8_t first, std::uint8_t second) {
  if (is_lead_byte(first) && is_trail_byte(second)) {
    const auto c = decode_pair(first, second);
    if (!c) return std::nullopt;
    return std::u32string(1, *c);
  }
  const auto a = decode_single(first);
  const auto b = decode_single(second);
  if (!a || !b) return std::nullopt;
  return std::u32string{*a, *b};
}

TEST(Cp932, DecodesEverySingleByteAsIconvDoes) {
  Iconv from_cp932("UTF-32LE", "CP932");
  ASSERT_TRUE(from_cp932.ok());
  for (unsigned b = 0; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    const auto expected = iconv_decode(from_cp932, std::string_view(&byte, 1));
    const auto got = decode_single(static_cast<std::uint8_t>(b));
    EXPECT_EQ(got ? std::optional<std::u32string>(std::u32string(1, *got)) : std::nullopt, expected)
        << hex(b);
  }
}

TEST(Cp932, DecodesEveryTwoByteCodeAsIconvDoes) {
  Iconv from_cp932("UTF-32LE", "CP932");
  ASSERT_TRUE(from_cp932.ok());
  std::size_t pairs = 0;
  for (unsigned code = 0; code < 0x10000; ++code) {
    const auto first = static_cast<std::uint8_t>(code >> 8);
    const auto second = static_cast<std::uint8_t>(code & 0xFF);
    const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
    const auto expected = iconv_decode(from_cp932, std::string_view(bytes, 2));
    ASSERT_EQ(codec_decode(first, second), expected) << hex(code);
    if (decode_pair(first, second)) ++pairs;
  }
  EXPECT_EQ(pairs, 9604u);
}

// Code points that iconv takes but writes nothing for: the tag characters
// U+E0000-U+E007F. The codec has no code for them; both drop them.
constexpr bool is_tag(char32_t c) {
  return c >= 0xE0000 && c <= 0xE007F;
}

TEST(Cp932, EncodesEveryCodePointAsIconvDoes) {
  Iconv to_cp932("CP932", "UTF-32LE");
  ASSERT_TRUE(to_cp932.ok());
  std::size_t encoded = 0;
  std::size_t tags = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    auto expected = to_cp932.convert(test::utf32le(c));
    if (expected && expected->empty() && is_tag(c)) {
      ++tags;
      expected.reset();
    }
    char bytes[2];
    const std::size_t n = write_cp932(c, bytes);
    const auto got = n == 0 ? std::nullopt : std::optional<std::string>(std::string(bytes, n));
    ASSERT_EQ(got, expected) << "U+" << hex(c);
    const auto code = encode_char(c);
    ASSERT_EQ(code.has_value(), n != 0);
    if (code) ++encoded;
  }
  EXPECT_EQ(tags, 0x80u);
  EXPECT_EQ(encoded, 0x80u + std::size(kEncodeTable));
}

}  // namespace
}  // namespace yoji::sjis
