// SPDX-License-Identifier: MIT
// Keys from a UTF-8 terminal as the program's Shift-JIS, and reads split
// anywhere.
#include "codec/keyboard_encoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace yoji::sjis {
namespace {

// A fresh encoder for each call keeps bytes held back from one input out of the next. Nothing is
// flushed at the end, so the result is what feed() alone has written.
std::string encode(std::string_view bytes) {
  KeyboardEncoder encoder;
  std::string out;
  encoder.feed(bytes, out);
  return out;
}

struct KeyboardCase {
  const char* what;
  std::string typed;    // UTF-8 from the terminal
  std::string program;  // what the program reads
};

// Some literals are split because a hex escape takes in all the hex digits that follow: "\x81a"
// would be one escape, not a byte and the letter a.
const KeyboardCase kKeyboardCases[] = {
    {"ASCII, control bytes and escape sequences", "1m\r\x03\x1b[D\x7f", "1m\r\x03\x1b[D\x7f"},
    {"a full-width digit", "１", "\x82\x50"},
    {"kanji, the star and the block", "幼☆■", "\x97\x63\x81\x99\x81\xa1"},
    {"half-width katakana", "ｱ", "\xb1"},
    {"the full-width tilde", "～", "\x81\x60"},
    {"the yen sign and the overline: CP932's single bytes 0x5C and 0x7E", "¥‾", "\x5c\x7e"},
    {"characters without a CP932 code are dropped", "aé€😀b", "ab"},
    {"a broken character is dropped, the byte after it kept",
     "\xe3\x81"
     "a",
     "a"},
    {"stray, overlong and surrogate sequences are dropped",
     "\x80\xc0\x80\xed\xa0\x80\xff"
     "z",
     "z"},
};

TEST(KeyboardEncoder, ConvertsEachKindOfKey) {
  for (const auto& c : kKeyboardCases) EXPECT_EQ(encode(c.typed), c.program) << c.what;
}

TEST(KeyboardEncoder, ASplitReadChangesNothing) {
  std::string typed;
  // The "|" is plain ASCII, so it ends a sequence left open by one case before the next begins.
  for (const auto& c : kKeyboardCases) typed += c.typed + "|";
  const std::string whole = encode(typed);
  // Both ends are included, so an empty read is tried too. A cut inside a character makes the
  // encoder hold its first bytes until the second feed(); 幼, for example, has two such cuts.
  for (std::size_t at = 0; at <= typed.size(); ++at) {
    KeyboardEncoder encoder;
    std::string out;
    encoder.feed(std::string_view(typed).substr(0, at), out);
    encoder.feed(std::string_view(typed).substr(at), out);
    ASSERT_EQ(out, whole) << "split at " << at;
  }
}

}  // namespace
}  // namespace yoji::sjis
