// SPDX-License-Identifier: MIT
// UTF-16 for front ends whose console speaks it (the console of Windows:
// ReadConsoleInputW gives keys as UTF-16 code units, WriteConsoleW takes
// them). Neither direction allocates. Unit is any 16-bit code unit type:
// char16_t, or wchar_t where it has 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/cp932.hpp"
#include "codec/utf8.hpp"

namespace yoji::sjis {

// Keys as UTF-16 code units to the program's Shift-JIS (CP932), as
// KeyboardEncoder does for UTF-8: a character with no CP932 code is dropped.
// Every surrogate is dropped: CP932 has no character beyond the Basic
// Multilingual Plane, so a pair split across calls needs no state, and a lone
// half is dropped as a broken character is.

// Writes the program's bytes for code unit u to out (room for 2); returns
// their count.
constexpr std::size_t write_cp932_unit(char16_t u, char* out) {
  if (u >= 0xD800 && u <= 0xDFFF) return 0;
  return write_cp932(u, out);
}

// Writes the program's bytes for n code units to out, which has room for
// 2 * n bytes; returns their count.
template <class Unit>
constexpr std::size_t encode_utf16_keys(const Unit* units, std::size_t n, char* out) {
  static_assert(sizeof(Unit) == 2, "UTF-16 code units have 16 bits");
  std::size_t written = 0;
  for (std::size_t i = 0; i < n; ++i) {
    written += write_cp932_unit(static_cast<char16_t>(units[i]), out + written);
  }
  return written;
}

// UTF-8 (the screen decoder's output) to UTF-16 code units. Malformed UTF-8
// becomes U+FFFD, one for each sequence that is not UTF-8; a character split
// across calls is held.
class Utf8ToUtf16 {
 public:
  // Returns the most code units convert writes for n bytes, or finish after them.
  static constexpr std::size_t max_output(std::size_t n) { return n + 1; }

  // Writes the code units of the UTF-8 bytes to out, which has room for
  // max_output(bytes.size()); returns their count.
  template <class Unit>
  constexpr std::size_t convert(std::string_view bytes, Unit* out) {
    static_assert(sizeof(Unit) == 2, "UTF-16 code units have 16 bits");
    std::size_t written = 0;
    for (const char ch : bytes) {
      const Utf8Step step = utf8_.feed(static_cast<std::uint8_t>(ch));
      for (int k = 0; k < step.malformed; ++k) out[written++] = static_cast<Unit>(kReplacement);
      if (!step.complete) continue;
      const char32_t c = step.character;
      if (c < 0x10000) {
        out[written++] = static_cast<Unit>(c);
      } else {
        out[written++] = static_cast<Unit>(0xD800 + ((c - 0x10000) >> 10));
        out[written++] = static_cast<Unit>(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
    }
    return written;
  }

  // Writes U+FFFD for an incomplete final character to out (room for 1);
  // returns the count. For the end of the stream.
  template <class Unit>
  constexpr std::size_t finish(Unit* out) {
    if (!utf8_.holding()) return 0;
    utf8_.reset();
    out[0] = static_cast<Unit>(kReplacement);
    return 1;
  }

 private:
  static constexpr char16_t kReplacement = u'\uFFFD';
  Utf8Decoder utf8_;
};

}  // namespace yoji::sjis
