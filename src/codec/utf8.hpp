// SPDX-License-Identifier: MIT
// UTF-8 for the codec: writing a code point, and one decoder, a byte at a
// time, for every place that reads UTF-8 (the keyboard, the console of
// Windows, the program's texts while compiling).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace yoji::sjis {

// Returns true when c is a Unicode scalar value (a code point, no surrogate).
constexpr bool is_scalar(char32_t c) {
  return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Writes the UTF-8 of c to out (room for 4 bytes); returns the count.
// Assumes c is a scalar value.
constexpr std::size_t write_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Returns the UTF-8 of c as a string; assumes c is a scalar value.
inline std::string utf8(char32_t c) {
  char bytes[4];
  return std::string(bytes, write_utf8(c, bytes));
}

// What one byte fed to a Utf8Decoder gave.
struct Utf8Step {
  // Sequences that turned out not to be UTF-8 (0 to 2): a character the byte
  // broke off, and the byte itself when it cannot start one.
  std::uint8_t malformed = 0;
  bool complete = false;  // the byte completed character
  char32_t character = 0;
};

// Decodes UTF-8 one byte at a time, holding a character split across calls.
// A character is complete only as a scalar value in its shortest form: an
// overlong form, a surrogate or a code point past U+10FFFF is malformed once
// its last byte is in.
class Utf8Decoder {
 public:
  // Returns what byte b gives after the bytes before it.
  constexpr Utf8Step feed(std::uint8_t b) {
    Utf8Step step;
    if (needed_ > 0) {
      if ((b & 0xC0) == 0x80) {
        code_ = (code_ << 6) | (b & 0x3Fu);
        if (--needed_ == 0) {
          if (code_ >= minimum_ && is_scalar(code_)) {
            step.complete = true;
            step.character = code_;
          } else {
            step.malformed = 1;
          }
        }
        return step;
      }
      needed_ = 0;  // the pending character is broken; b starts over
      step.malformed = 1;
    }
    if (b < 0x80) {
      step.complete = true;
      step.character = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      start(b & 0x1Fu, 1, 0x80);
    } else if (b >= 0xE0 && b <= 0xEF) {
      start(b & 0x0Fu, 2, 0x800);
    } else if (b >= 0xF0 && b <= 0xF4) {
      start(b & 0x07u, 3, 0x10000);
    } else {
      ++step.malformed;  // a byte that cannot start a character
    }
    return step;
  }

  // Returns true while a character is incomplete.
  constexpr bool holding() const { return needed_ != 0; }
  // Forgets an incomplete character.
  constexpr void reset() { needed_ = 0; }

 private:
  constexpr void start(char32_t bits, int needed, char32_t minimum) {
    code_ = bits;
    needed_ = needed;
    minimum_ = minimum;
  }

  char32_t code_ = 0;     // the character being assembled
  int needed_ = 0;        // continuation bytes still to come
  char32_t minimum_ = 0;  // the least code point its length may encode
};

}  // namespace yoji::sjis
