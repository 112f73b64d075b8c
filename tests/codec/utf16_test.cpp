// SPDX-License-Identifier: MIT
// The UTF-16 helpers of a console that speaks UTF-16: keys to the program's
// Shift-JIS, and the screen's UTF-8 to code units; reads split anywhere.
#include "codec/utf16.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace yoji::sjis {
namespace {

// A CP932 code has at most two bytes and a unit gives at most one code, so twice the number of
// units is room enough. The call returns the bytes written, and the string is cut to that.
std::string keys(std::u16string_view units) {
  std::string out(2 * units.size(), '\0');
  out.resize(encode_utf16_keys(units.data(), units.size(), out.data()));
  return out;
}

struct KeyCase {
  const char* what;
  std::u16string typed;
  std::string program;
};

// The literal with the lone surrogates is split before the b, which is a hex digit and would
// otherwise become part of the escape.
const KeyCase kKeyCases[] = {
    {"ASCII, control bytes and escape sequences", u"1m\r\x03\x1b[D\x7f", "1m\r\x03\x1b[D\x7f"},
    {"kanji, the star and the block", u"幼☆■", "\x97\x63\x81\x99\x81\xa1"},
    {"half-width katakana", u"ｱ", "\xb1"},
    {"the yen sign", u"¥", "\x5c"},
    {"characters without a CP932 code are dropped", u"aé€b", "ab"},
    {"a surrogate pair: nothing beyond U+FFFF is in CP932", u"a😀b", "ab"},
    {"lone surrogates are dropped",
     u"a\xDC00\xD800"
     u"b",
     "ab"},
};

TEST(Utf16Keys, ConvertEachKindOfKeyAsTheUtf8KeyboardDoes) {
  for (const auto& c : kKeyCases) {
    EXPECT_EQ(keys(c.typed), c.program) << c.what;
    std::string one_at_a_time;
    // A surrogate pair arrives here as two separate halves. Each half is dropped by itself, so the
    // result matches that of the whole pair without any state between calls.
    for (const char16_t u : c.typed) one_at_a_time += keys(std::u16string_view(&u, 1));
    EXPECT_EQ(one_at_a_time, c.program) << c.what << ", one unit per call";
  }
}

// Both parts and finish() write into one buffer sized for the whole input, each starting where the
// one before stopped. finish() must come last: it writes the U+FFFD for a character still
// incomplete when the input ends.
std::u16string to_utf16(std::string_view utf8, std::size_t split) {
  Utf8ToUtf16 converter;
  std::u16string out(Utf8ToUtf16::max_output(utf8.size()), u'\0');
  std::size_t n = converter.convert(utf8.substr(0, split), out.data());
  n += converter.convert(utf8.substr(split), out.data() + n);
  n += converter.finish(out.data() + n);
  out.resize(n);
  return out;
}

struct Utf8Case {
  const char* what;
  std::string utf8;
  std::u16string units;
};

// The two bytes of a broken character give one U+FFFD together, while the stray 0xFF gives its
// own.
const Utf8Case kUtf8Cases[] = {
    {"ASCII and control bytes", "ab\r\n\x1b[H", u"ab\r\n\x1b[H"},
    {"two- and three-byte characters", "Α幼〓ｱ", u"Α幼〓ｱ"},
    {"a character beyond U+FFFF: a surrogate pair", "😀", u"\xD83D\xDE00"},
    {"a broken character, then a byte that cannot start one",
     "\xe3\x81"
     "a\xff",
     u"\xFFFD"
     u"a\xFFFD"},
    {"a broken character at the end", "a\xe3\x81", u"a\xFFFD"},
};

TEST(Utf8ToUtf16, ConvertsEachKindOfTextWhereverTheReadIsSplit) {
  for (const auto& c : kUtf8Cases) {
    // Splits at 0 and at the full length pass an empty part, which must add nothing and lose
    // nothing that is held.
    for (std::size_t at = 0; at <= c.utf8.size(); ++at) {
      ASSERT_EQ(to_utf16(c.utf8, at), c.units) << c.what << ", split at " << at;
    }
  }
}

}  // namespace
}  // namespace yoji::sjis
