#include "terminal/keys.hpp"

namespace yoji {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

DecodedKey complete(KeyKind kind, std::size_t length, std::uint8_t b0 = 0, std::uint8_t b1 = 0) {
  return {DecodedKey::Status::Complete, Key{kind, {b0, b1}}, length};
}

// Decodes an escape sequence at the front of bytes (bytes[0] is ESC).
DecodedKey decode_escape(std::string_view bytes, bool at_end) {
  auto incomplete_or = [&](std::size_t taken) {
    return at_end ? complete(KeyKind::Ignored, taken) : DecodedKey{DecodedKey::Status::Incomplete, {}, 0};
  };
  if (bytes.size() < 2) return incomplete_or(1);
  const auto second = static_cast<std::uint8_t>(bytes[1]);
  if (second == '[') {
    // CSI: parameter and intermediate bytes 0x20-0x3F, then a final byte 0x40-0x7E.
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      if (b >= 0x40 && b <= 0x7E) {
        return complete(b == 'D' && i == 2 ? KeyKind::Left : KeyKind::Ignored, i + 1);
      }
      if (b < 0x20 || b > 0x3F) return complete(KeyKind::Ignored, i);  // broken: drop what came
    }
    return incomplete_or(bytes.size());
  }
  if (second == 'O') {
    // SS3: one final byte.
    if (bytes.size() < 3) return incomplete_or(2);
    return complete(bytes[2] == 'D' ? KeyKind::Left : KeyKind::Ignored, 3);
  }
  if (second == kEsc) return complete(KeyKind::Ignored, 1);  // a lone Escape, then another key
  return complete(KeyKind::Ignored, 2);                       // Alt and a key
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool at_end) {
  if (bytes.empty()) return {DecodedKey::Status::Incomplete, {}, 0};
  const auto b = static_cast<std::uint8_t>(bytes[0]);
  if (b == kEsc) return decode_escape(bytes, at_end);
  if (b == 0x0D || b == 0x0A) return complete(KeyKind::Return, 1, b);
  if (b == 0x08 || b == 0x7F) return complete(KeyKind::Backspace, 1);
  if (b < 0x20) return complete(KeyKind::Ignored, 1);
  if (is_sjis_lead(b)) {
    if (bytes.size() < 2) {
      return at_end ? complete(KeyKind::Ignored, 1) : DecodedKey{DecodedKey::Status::Incomplete, {}, 0};
    }
    const auto trail = static_cast<std::uint8_t>(bytes[1]);
    if (is_sjis_trail(trail)) return complete(KeyKind::DoubleByte, 2, b, trail);
    return complete(KeyKind::Ignored, 1);  // a lead byte that no pair follows
  }
  if (b < 0x7F || (b >= 0xA1 && b <= 0xDF)) return complete(KeyKind::Char, 1, b);
  return complete(KeyKind::Ignored, 1);  // 0x80, 0xA0, 0xFD-0xFF
}

}  // namespace yoji
