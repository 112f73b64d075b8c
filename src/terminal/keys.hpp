// SPDX-License-Identifier: MIT
// Key decoding: bytes as the terminal sends them become whole keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/cp932.hpp"

namespace yoji {

enum class KeyKind {
  Char,        // one printable byte: ASCII or half-width katakana
  DoubleByte,  // a Shift-JIS double-byte character
  Backspace,   // 0x08 or 0x7F
  Left,        // ESC [ D or ESC O D
  Return,      // CR or LF, kept in bytes[0]
  Ignored,     // any other control byte or escape sequence, consumed whole
};

struct Key {
  KeyKind kind = KeyKind::Ignored;
  std::uint8_t bytes[2] = {0, 0};  // the character's bytes for Char and DoubleByte
  friend bool operator==(const Key&, const Key&) = default;
};

struct DecodedKey {
  enum class Status { Complete, Incomplete };
  Status status;
  Key key;
  std::size_t length = 0;  // bytes the key took from the front of the input
};

// The longest escape sequence taken as one key. A sequence unfinished at this
// length is given up: its bytes make one ignored key, and decoding goes on
// with the byte after them. No key is longer, so decoding stays linear.
constexpr std::size_t kMaxKeyLength = 32;

// Returns the key at the front of bytes, or Incomplete when more bytes are
// needed to tell; with at_end, the bytes so far are all there will be.
// Escape sequences: CSI (ESC [, parameter and intermediate bytes 0x20-0x3F,
// a final byte 0x40-0x7E), the Linux console's function keys (ESC [ [ and a
// final byte), SS3 (ESC O, parameter bytes 0x30-0x3F, a final byte), Alt and
// a key (ESC and one byte). Reads at most kMaxKeyLength bytes of bytes.
DecodedKey decode_key(std::string_view bytes, bool at_end);

}  // namespace yoji
