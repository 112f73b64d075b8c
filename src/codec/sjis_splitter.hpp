// SPDX-License-Identifier: MIT
// The one splitter of Shift-JIS (CP932) bytes into characters, for the
// screen decoder, the model of the program's screen and the line editor:
// each piece is a single byte, half-width katakana, a pair, a lead byte that
// the next byte cannot end (which then takes effect on its own), or a byte
// CP932 does not define. A lead byte at the end of the bytes is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/cp932.hpp"

namespace yoji::sjis {

// What a piece of a Shift-JIS stream is.
enum class Piece : std::uint8_t {
  Single,      // 0x00-0x7F: text, a control byte, a byte of an escape sequence
  Katakana,    // 0xA1-0xDF
  Pair,        // a lead byte and its trail byte
  BrokenPair,  // a lead byte that the next byte cannot end, or that ends the stream
  Undefined,   // 0x80, 0xA0, 0xFD-0xFF
  Held,        // a lead byte at the end of the bytes given: the rest is to come
};

// A piece and where it stands.
struct Split {
  Piece piece;
  std::uint8_t first;   // its first byte
  std::uint8_t second;  // Pair: the trail byte
  std::size_t length;   // how many bytes it takes: 2 for a pair, else 1
};

// Returns the piece at the start of bytes (not empty).
constexpr Split split_at(std::string_view bytes) {
  const auto b = static_cast<std::uint8_t>(bytes[0]);
  if (b < 0x80) return {Piece::Single, b, 0, 1};
  if (is_lead_byte(b)) {
    if (bytes.size() == 1) return {Piece::Held, b, 0, 1};
    const auto t = static_cast<std::uint8_t>(bytes[1]);
    if (is_trail_byte(t)) return {Piece::Pair, b, t, 2};
    return {Piece::BrokenPair, b, 0, 1};
  }
  if (is_katakana_byte(b)) return {Piece::Katakana, b, 0, 1};
  return {Piece::Undefined, b, 0, 1};
}

// Splits a stream that comes in parts, holding a lead byte at the end of one
// part for the next.
class SjisSplitter {
 public:
  // Calls take(split) for each piece of bytes in order; a lead byte at the
  // end is held, and a held lead byte comes first.
  template <class Take>
  void split(std::string_view bytes, Take&& take) {
    if (held_ != 0 && !bytes.empty()) {
      const char pair[2] = {static_cast<char>(held_), bytes[0]};
      held_ = 0;
      const Split s = split_at(std::string_view(pair, 2));
      take(s);
      bytes.remove_prefix(s.length - 1);
    }
    while (!bytes.empty()) {
      const Split s = split_at(bytes);
      if (s.piece == Piece::Held) {
        held_ = s.first;
        return;
      }
      take(s);
      bytes.remove_prefix(s.length);
    }
  }
  // Calls take with the held lead byte as a BrokenPair, if there is one: for the end of the stream.
  template <class Take>
  void finish(Take&& take) {
    if (held_ == 0) return;
    take(Split{Piece::BrokenPair, held_, 0, 1});
    held_ = 0;
  }
  // Returns true while a lead byte waits for its second byte.
  bool holding() const { return held_ != 0; }
  // Returns the held lead byte and forgets it; 0 when none.
  std::uint8_t take_held() {
    const std::uint8_t held = held_;
    held_ = 0;
    return held;
  }
  // Holds lead, a lead byte at the end of a part.
  void hold(std::uint8_t lead) { held_ = lead; }

 private:
  std::uint8_t held_ = 0;
};

}  // namespace yoji::sjis
