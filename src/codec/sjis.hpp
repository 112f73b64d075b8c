// Compile-time conversion of the program's texts from UTF-8 source to
// Shift-JIS (code page 932, the mapping of Japanese PCs).
//
//   constexpr std::string_view title = sj<u8"幼児の">;
//
// gives the CP932 bytes of the literal; a character outside CP932 is a
// compile error. (A variable template rather than a literal operator:
// clang 14 crashes on class-type literal operators in some contexts.) Bytes that CP932 does not define are written as explicit
// byte strings where they are used, never through this literal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yoji::sjis {

struct CodePair {
  char32_t unicode;
  std::uint16_t cp932;
};

// Every double-byte code of CP932, keyed by Unicode code point.
inline constexpr CodePair kTable[] = {
#include "cp932_table.inc"
};

// Returns the UTF-8 sequence length for lead byte b; 0 for a byte that cannot lead.
constexpr std::size_t utf8_length(char8_t b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;
}

// Returns the code point of the sequence at s[i]; assumes valid UTF-8 of length n.
constexpr char32_t utf8_decode(const char8_t* s, std::size_t i, std::size_t n) {
  if (n == 1) return s[i];
  char32_t c = s[i] & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) throw "malformed UTF-8 in a text";
    c = (c << 6) | (s[i + k] & 0x3F);
  }
  return c;
}

// Returns the CP932 code of c: one byte (< 0x100) or a double-byte code.
constexpr std::uint16_t to_cp932(char32_t c) {
  if (c < 0x80) return static_cast<std::uint16_t>(c);
  if (c >= 0xFF61 && c <= 0xFF9F) return static_cast<std::uint16_t>(c - 0xFF61 + 0xA1);
  std::size_t lo = 0, hi = std::size(kTable);
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (kTable[mid].unicode < c) lo = mid + 1;
    else hi = mid;
  }
  if (lo == std::size(kTable) || kTable[lo].unicode != c) throw "character not in CP932";
  return kTable[lo].cp932;
}

// Writes the CP932 bytes of UTF-8 text to out, unless out is null; returns
// their count. Throws a const char* for text that CP932 cannot hold.
constexpr std::size_t convert(std::u8string_view text, char* out) {
  std::size_t o = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8_length(text[i]);
    if (n == 0 || i + n > text.size()) throw "malformed UTF-8 in a text";
    const std::uint16_t code = to_cp932(utf8_decode(text.data(), i, n));
    if (code > 0xFF) {
      if (out) out[o] = static_cast<char>(code >> 8);
      ++o;
    }
    if (out) out[o] = static_cast<char>(code & 0xFF);
    ++o;
    i += n;
  }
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
