// SPDX-License-Identifier: MIT
// The Shift-JIS mapping of the program: code page 932, the mapping of
// Japanese PCs, as two constant tables generated from the C library's iconv
// (tools/gen-cp932-table.py), one per direction. Everything here works at
// compile time as well as at run time, and allocates nothing.
//
// Bytes of CP932:
//   0x00-0x7F        ASCII, one byte each (0x5C and 0x7E included);
//   0xA1-0xDF        half-width katakana U+FF61-U+FF9F, one byte each;
//   0x81-0x9F, 0xE0-0xFC, then 0x40-0x7E or 0x80-0xFC
//                    a double-byte character (lead byte, trail byte);
//   0x80, 0xA0, 0xFD-0xFF are not defined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace yoji::sjis {

// Returns true for a byte that starts a CP932 double-byte character.
constexpr bool is_lead_byte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Returns true for a byte that can end a CP932 double-byte character.
constexpr bool is_trail_byte(std::uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Returns true for a byte of half-width katakana.
constexpr bool is_katakana_byte(std::uint8_t b) {
  return b >= 0xA1 && b <= 0xDF;
}

// One row of the encoding table.
struct CodePair {
  char16_t unicode;
  std::uint16_t cp932;  // below 0x100 one byte, else lead << 8 | trail
};

// Every code point from U+0080 on that CP932 holds, with its code, sorted by
// code point. (Below U+0080 every code point is its own byte.)
inline constexpr CodePair kEncodeTable[] = {
#include "codec/cp932_table.inc"
};

inline constexpr std::size_t kLeadBytes = 31 + 29;
inline constexpr std::size_t kTrailBytes = 63 + 125;

// The code point of every pair, by lead_index and trail_index; 0 where CP932
// defines none.
inline constexpr std::uint16_t kDecodeTable[kLeadBytes][kTrailBytes] = {
#include "codec/cp932_decode.inc"
};

// Returns the row of lead byte b in kDecodeTable; assumes is_lead_byte(b).
constexpr std::size_t lead_index(std::uint8_t b) {
  return b <= 0x9F ? std::size_t{b} - 0x81 : std::size_t{b} - 0xE0 + 31;
}

// Returns the column of trail byte b in kDecodeTable; assumes is_trail_byte(b).
constexpr std::size_t trail_index(std::uint8_t b) {
  return b < 0x7F ? std::size_t{b} - 0x40 : std::size_t{b} - 0x41;
}

// Returns the code point of single byte b, or nullopt for a lead byte and a
// byte CP932 does not define.
constexpr std::optional<char32_t> decode_single(std::uint8_t b) {
  if (b < 0x80) return b;
  if (is_katakana_byte(b)) return char32_t{0xFF61} + (b - 0xA1u);
  return std::nullopt;
}

// Returns the code point of the pair lead, trail, or nullopt when CP932
// defines none (bytes that cannot be a lead or a trail included).
constexpr std::optional<char32_t> decode_pair(std::uint8_t lead, std::uint8_t trail) {
  if (!is_lead_byte(lead) || !is_trail_byte(trail)) return std::nullopt;
  const char32_t c = kDecodeTable[lead_index(lead)][trail_index(trail)];
  if (c == 0) return std::nullopt;
  return c;
}

// Returns the CP932 code of c, below 0x100 for one byte, else lead << 8 |
// trail; nullopt when CP932 has none.
constexpr std::optional<std::uint16_t> encode_char(char32_t c) {
  if (c < 0x80) return static_cast<std::uint16_t>(c);
  std::size_t lo = 0;
  std::size_t hi = std::size(kEncodeTable);
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (kEncodeTable[mid].unicode < c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == std::size(kEncodeTable) || kEncodeTable[lo].unicode != c) return std::nullopt;
  return kEncodeTable[lo].cp932;
}

// Writes the CP932 bytes of c to out (room for 2); returns their count, 0
// when CP932 has none.
constexpr std::size_t write_cp932(char32_t c, char* out) {
  const auto code = encode_char(c);
  if (!code) return 0;
  if (*code < 0x100) {
    out[0] = static_cast<char>(*code);
    return 1;
  }
  out[0] = static_cast<char>(*code >> 8);
  out[1] = static_cast<char>(*code & 0xFF);
  return 2;
}

}  // namespace yoji::sjis
