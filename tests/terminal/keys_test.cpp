// SPDX-License-Identifier: MIT
#include "terminal/keys.hpp"

#include <gtest/gtest.h>

#include <string>

namespace yoji {
namespace {

Key key(KeyKind kind, std::uint8_t b0 = 0, std::uint8_t b1 = 0) {
  return Key{kind, {b0, b1}};
}

TEST(DecodeKey, DecodesWholeKeys) {
  struct Case {
    std::string bytes;
    Key expected;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", key(KeyKind::Char, 'a'), 1},
      {"7x", key(KeyKind::Char, '7'), 1},
      {" ", key(KeyKind::Char, ' '), 1},
      {"\xb1", key(KeyKind::Char, 0xB1), 1},                  // half-width katakana
      {"\x82\x50", key(KeyKind::DoubleByte, 0x82, 0x50), 2},  // full-width 1
      {"\x87\x61", key(KeyKind::DoubleByte, 0x87, 0x61), 2},
      {"\xe0\x40", key(KeyKind::DoubleByte, 0xE0, 0x40), 2},
      {"\r", key(KeyKind::Return, '\r'), 1},
      {"\n", key(KeyKind::Return, '\n'), 1},
      {"\x08", key(KeyKind::Backspace), 1},
      {"\x7f", key(KeyKind::Backspace), 1},
      {"\x1b[D", key(KeyKind::Left), 3},
      {"\x1bOD", key(KeyKind::Left), 3},
      {"\x1b[C", key(KeyKind::Ignored), 3},
      {"\x1b[1;5D", key(KeyKind::Ignored), 6},  // Ctrl-Left is not plain Left
      {"\x1b[3~", key(KeyKind::Ignored), 4},
      {"\x1b[15~x", key(KeyKind::Ignored), 5},
      {"\x1bOP", key(KeyKind::Ignored), 3},
      {"\x1bO2P", key(KeyKind::Ignored), 4},  // Shift-F1, an SS3 key with a parameter
      {"\x1bOq", key(KeyKind::Ignored), 3},   // keypad 1 in application mode
      {"\x1bO\r", key(KeyKind::Ignored), 2},  // broken: Return is a key of its own
      {"\x1b[[A", key(KeyKind::Ignored), 4},  // the Linux console's F1
      {"\x1b[[1", key(KeyKind::Ignored), 3},  // broken: the digit is a key of its own
      {"\x1b[24;5~", key(KeyKind::Ignored), 7},
      {"\x1bx", key(KeyKind::Ignored), 2},
      {"\x1b\x1b[D", key(KeyKind::Ignored), 1},
      {"\x1b[\x01", key(KeyKind::Ignored),
       2},  // broken sequence: the control byte is a key of its own
      {"\x01", key(KeyKind::Ignored), 1},
      {"\t", key(KeyKind::Ignored), 1},
      {"\x82\x0d", key(KeyKind::Ignored), 1},  // lead byte without a pair: Return decides next
      {"\x80", key(KeyKind::Ignored), 1},
      {"\xa0", key(KeyKind::Ignored), 1},
      {"\xfd", key(KeyKind::Ignored), 1},
  };
  for (const Case& c : cases) {
    const DecodedKey d = decode_key(c.bytes, false);
    ASSERT_EQ(d.status, DecodedKey::Status::Complete) << c.bytes;
    EXPECT_EQ(d.key, c.expected) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
  }
}

TEST(DecodeKey, WaitsForTheRestOfAKey) {
  for (std::string bytes : {"", "\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1bO5", "\x1b[[", "\x82"}) {
    EXPECT_EQ(decode_key(bytes, false).status, DecodedKey::Status::Incomplete) << bytes;
    if (bytes.empty()) continue;
    // When no more bytes will come, what came is one ignored key.
    const DecodedKey d = decode_key(bytes, true);
    EXPECT_EQ(d.status, DecodedKey::Status::Complete) << bytes;
    EXPECT_EQ(d.key.kind, KeyKind::Ignored) << bytes;
    EXPECT_EQ(d.length, bytes.size()) << bytes;
  }
}

TEST(DecodeKey, GivesUpAnUnfinishedSequenceAtItsLengthBound) {
  const std::string digits(kMaxKeyLength, '1');
  for (std::string start : {"\x1b[", "\x1bO"}) {
    // One byte short of the bound: still waiting for a final byte.
    const std::string short_of_it = start + digits.substr(0, kMaxKeyLength - 3);
    EXPECT_EQ(decode_key(short_of_it, false).status, DecodedKey::Status::Incomplete) << start;
    // A final byte as the last byte of the bound: one key.
    const DecodedKey whole = decode_key(short_of_it + "~", false);
    EXPECT_EQ(whole.status, DecodedKey::Status::Complete) << start;
    EXPECT_EQ(whole.length, kMaxKeyLength) << start;
    // No final byte within the bound: its bytes are one ignored key, whatever follows.
    const DecodedKey given_up = decode_key(start + digits + "~", false);
    EXPECT_EQ(given_up.status, DecodedKey::Status::Complete) << start;
    EXPECT_EQ(given_up.key, key(KeyKind::Ignored)) << start;
    EXPECT_EQ(given_up.length, kMaxKeyLength) << start;
  }
}

}  // namespace
}  // namespace yoji
