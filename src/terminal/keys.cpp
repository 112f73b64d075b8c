// SPDX-License-Identifier: MIT
#include "terminal/keys.hpp"

namespace yoji {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

DecodedKey complete(KeyKind kind, std::size_t length, std::uint8_t b0 = 0, std::uint8_t b1 = 0) {
  return {DecodedKey::Status::Complete, Key{kind, {b0, b1}}, length};
}

constexpr bool is_final(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// Returns the key of a sequence whose parameters start at bytes[start]: each
// byte passing is_parameter, then a final byte. A byte that is neither breaks
// the sequence (the bytes before it make one ignored key); so does reaching
// kMaxKeyLength without a final byte.
template <typename IsParameter>
DecodedKey decode_sequence(std::string_view bytes, bool at_end, std::size_t start,
                           IsParameter is_parameter) {
  const std::size_t end = bytes.size() < kMaxKeyLength ? bytes.size() : kMaxKeyLength;
  for (std::size_t i = start; i < end; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (is_final(b)) {
      const bool left = b == 'D' && i == 2;
      return complete(left ? KeyKind::Left : KeyKind::Ignored, i + 1);
    }
    if (!is_parameter(b)) return complete(KeyKind::Ignored, i);  // broken: drop what came
  }
  if (end == kMaxKeyLength || at_end) return complete(KeyKind::Ignored, end);
  return {DecodedKey::Status::Incomplete, {}, 0};
}

// Decodes an escape sequence at the front of bytes (bytes[0] is ESC).
DecodedKey decode_escape(std::string_view bytes, bool at_end) {
  if (bytes.size() < 2) {
    return at_end ? complete(KeyKind::Ignored, 1)
                  : DecodedKey{DecodedKey::Status::Incomplete, {}, 0};
  }
  const auto second = static_cast<std::uint8_t>(bytes[1]);
  if (second == '[') {
    if (bytes.size() > 2 && bytes[2] == '[') {
      // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
      return decode_sequence(bytes, at_end, 3, [](std::uint8_t) { return false; });
    }
    return decode_sequence(bytes, at_end, 2, [](std::uint8_t b) { return b >= 0x20 && b <= 0x3F; });
  }
  if (second == 'O') {
    return decode_sequence(bytes, at_end, 2, [](std::uint8_t b) { return b >= 0x30 && b <= 0x3F; });
  }
  if (second == kEsc) return complete(KeyKind::Ignored, 1);  // a lone Escape, then another key
  return complete(KeyKind::Ignored, 2);                      // Alt and a key
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool at_end) {
  if (bytes.empty()) return {DecodedKey::Status::Incomplete, {}, 0};
  const auto b = static_cast<std::uint8_t>(bytes[0]);
  if (b == kEsc) return decode_escape(bytes, at_end);
  if (b == 0x0D || b == 0x0A) return complete(KeyKind::Return, 1, b);
  if (b == 0x08 || b == 0x7F) return complete(KeyKind::Backspace, 1);
  if (b < 0x20) return complete(KeyKind::Ignored, 1);
  if (sjis::is_lead_byte(b)) {
    if (bytes.size() < 2) {
      return at_end ? complete(KeyKind::Ignored, 1)
                    : DecodedKey{DecodedKey::Status::Incomplete, {}, 0};
    }
    const auto trail = static_cast<std::uint8_t>(bytes[1]);
    if (sjis::is_trail_byte(trail)) return complete(KeyKind::DoubleByte, 2, b, trail);
    return complete(KeyKind::Ignored, 1);  // a lead byte that no pair follows
  }
  if (b < 0x7F || (b >= 0xA1 && b <= 0xDF)) return complete(KeyKind::Char, 1, b);
  return complete(KeyKind::Ignored, 1);  // 0x80, 0xA0, 0xFD-0xFF
}

}  // namespace yoji
