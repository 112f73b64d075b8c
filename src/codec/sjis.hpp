// SPDX-License-Identifier: MIT
// Compile-time conversion of the program's texts from UTF-8 source to
// Shift-JIS (code page 932, the mapping of Japanese PCs), through the
// codec's one encoding table (cp932.hpp).
//
//   constexpr std::string_view title = sj<u8"幼児の">;
//
// gives the CP932 bytes of the literal; a character outside CP932 is a
// compile error. (A variable template rather than a literal operator:
// clang 14 crashes on class-type literal operators in some contexts.) Bytes
// that CP932 does not define are written as explicit byte strings where they
// are used, never through this literal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/cp932.hpp"
#include "codec/utf8.hpp"

namespace yoji::sjis {

// Stops the conversion of a text that CP932 cannot hold: while compiling, as
// a call that no constant expression may make, the compile error; at run
// time by throwing what, or where exceptions are off, by ending the program.
[[noreturn]] inline void refuse(const char* what) {
#if defined(__cpp_exceptions)
  throw what;
#else
  static_cast<void>(what);
  std::abort();
#endif
}

// Returns the CP932 code of c: one byte (< 0x100) or a double-byte code.
// Refuses a character CP932 does not hold, and the two whose CP932 byte is
// that of another ASCII character (¥ is 0x5C, ‾ is 0x7E), which
// would not show as written.
constexpr std::uint16_t to_cp932(char32_t c) {
  const auto code = encode_char(c);
  if (!code) refuse("character not in CP932");
  if (*code < 0x80 && *code != c) refuse("character shown as another in CP932");
  return *code;
}

// Writes the CP932 bytes of UTF-8 text to out, unless out is null; returns
// their count. Refuses text that CP932 cannot hold (throwing a const char*
// where exceptions are on).
constexpr std::size_t convert(std::u8string_view text, char* out) {
  std::size_t o = 0;
  Utf8Decoder decoder;
  for (const char8_t b : text) {
    const Utf8Step step = decoder.feed(static_cast<std::uint8_t>(b));
    if (step.malformed != 0) refuse("malformed UTF-8 in a text");
    if (!step.complete) continue;
    const std::uint16_t code = to_cp932(step.character);
    if (code > 0xFF) {
      if (out) out[o] = static_cast<char>(code >> 8);
      ++o;
    }
    if (out) out[o] = static_cast<char>(code & 0xFF);
    ++o;
  }
  if (decoder.holding()) refuse("malformed UTF-8 in a text");
  return o;
}

// A UTF-8 string literal held as a template argument.
template <std::size_t N>
struct Utf8Literal {
  char8_t text[N]{};
  consteval Utf8Literal(const char8_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  // Returns the literal without its terminating NUL.
  constexpr std::u8string_view view() const { return {text, N - 1}; }
};

template <Utf8Literal L>
struct Encoded {
  static constexpr std::size_t size = convert(L.view(), nullptr);
  static constexpr std::array<char, size + 1> bytes = [] {
    std::array<char, size + 1> out{};
    convert(L.view(), out.data());
    return out;
  }();
};

// The CP932 bytes of literal L, a constant for every context that names it.
template <Utf8Literal L>
inline constexpr std::string_view kEncoded{Encoded<L>::bytes.data(), Encoded<L>::size};

// Returns the CP932 bytes of UTF-8 text at run time, by the same conversion
// as the compile-time texts.
inline std::string encode(std::u8string_view text) {
  std::string out(convert(text, nullptr), '\0');
  convert(text, out.data());
  return out;
}

}  // namespace yoji::sjis

namespace yoji {

// The CP932 bytes of a UTF-8 literal, converted at compile time.
template <sjis::Utf8Literal L>
inline constexpr std::string_view sj = sjis::kEncoded<L>;

}  // namespace yoji
