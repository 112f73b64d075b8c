// SPDX-License-Identifier: MIT
#include "host_terminal/screen_decoder.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "codec/cp932.hpp"
#include "codec/utf8.hpp"

namespace yoji::sjis {

namespace {

// The code points of the frame pieces 0x86A3 and 0x86A5.
constexpr char32_t kHorizontal = U'\u2500';  // ─
constexpr char32_t kVertical = U'\u2502';    // │

// Returns true for code points of the private use area: CP932's user-defined
// characters, which have no glyph anywhere else.
constexpr bool is_private_use(char32_t c) {
  return c >= 0xE000 && c <= 0xF8FF;
}

// Returns true when c, a decoded double-byte character, has East Asian
// ambiguous width. Every double-byte character of CP932 below U+3000 has
// ambiguous width; every one from U+3000 on is wide or full-width.
constexpr bool is_ambiguous(char32_t c) {
  return c < 0x3000;
}

// Returns true for glyphs that are doubled, not padded, on a narrow terminal:
// lines and blocks, so that they stay continuous.
constexpr bool is_doubled(char32_t c) {
  return c == kHorizontal || c == U'\u2501' || c == U'\u2015' || c == U'\u25A0';
}

// Writes the placeholder to out; returns the end of what it wrote.
char* put_placeholder(char* out) {
  std::memcpy(out, kPlaceholder.data(), kPlaceholder.size());
  return out + kPlaceholder.size();
}

// How a pair shows: its glyph's UTF-8 (two or three bytes), and what a
// narrow terminal adds. Four bytes, written whole.
struct Glyph {
  enum Narrow : std::uint8_t { AsIs = 0, Padded = 1 << 2, Doubled = 2 << 2 };
  char bytes[3];
  std::uint8_t info;  // the length of bytes, | the Narrow
  constexpr std::size_t length() const { return info & 3u; }
  constexpr unsigned narrow() const { return info & ~3u; }
};
static_assert(sizeof(Glyph) == 4);

// Returns the glyph of the pair lead, trail; assumes they form a pair.
constexpr Glyph glyph_of(std::uint8_t lead, std::uint8_t trail) {
  char32_t c = kDecodeTable[lead_index(lead)][trail_index(trail)];
  if (lead == 0x86 && trail == 0xA3) {
    c = kHorizontal;
  } else if (lead == 0x86 && trail == 0xA5) {
    c = kVertical;
  } else if (c == 0 || is_private_use(c)) {
    c = U'\u3013';  // kPlaceholder
  }
  char bytes[4] = {};
  const std::size_t length = write_utf8(c, bytes);
  const unsigned narrow = !is_ambiguous(c) ? Glyph::AsIs
                          : is_doubled(c)  ? Glyph::Doubled
                                           : Glyph::Padded;
  return Glyph{{bytes[0], bytes[1], bytes[2]}, static_cast<std::uint8_t>(length | narrow)};
}

constexpr std::uint8_t kNone = 0xFF;

// The row of kGlyphs for every byte: its lead_index, or kNone when it is no lead byte.
constexpr auto kRowOf = [] {
  std::array<std::uint8_t, 256> rows{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    rows[b] = is_lead_byte(byte) ? static_cast<std::uint8_t>(lead_index(byte)) : kNone;
  }
  return rows;
}();

// The column of kGlyphs for every byte: its trail_index, or kNone when it is
// no trail byte.
constexpr auto kColumnOf = [] {
  std::array<std::uint8_t, 256> columns{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    columns[b] = is_trail_byte(byte) ? static_cast<std::uint8_t>(trail_index(byte)) : kNone;
  }
  return columns;
}();

using GlyphTable = std::array<std::array<Glyph, kTrailBytes>, kLeadBytes>;

// Returns the glyph of every pair, by lead_index and trail_index, worked out
// from the decoding table once. (Not while compiling: that takes compilers
// past their limit of steps.)
const GlyphTable& glyphs() {
  static const GlyphTable table = [] {
    GlyphTable built{};
    for (unsigned lead = 0; lead < 256; ++lead) {
      for (unsigned trail = 0; trail < 256; ++trail) {
        if (kRowOf[lead] == kNone || kColumnOf[trail] == kNone) continue;
        built[kRowOf[lead]][kColumnOf[trail]] =
            glyph_of(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      }
    }
    return built;
  }();
  return table;
}

// Writes the glyph of row and column in table to out; returns the end of
// what it wrote. Writes nothing past out + 6.
inline char* put_pair(const GlyphTable& table, std::uint8_t row, std::uint8_t column, bool narrow,
                      char* out) {
  const Glyph& glyph = table[row][column];
  std::memcpy(out, &glyph, sizeof glyph);
  out += glyph.length();
  if (!narrow || glyph.narrow() == Glyph::AsIs) return out;
  if (glyph.narrow() == Glyph::Doubled) {
    std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
    return out + glyph.length();
  }
  *out = ' ';
  return out + 1;
}

// Writes the UTF-8 of half-width katakana byte b to out; returns the end.
inline char* put_katakana(std::uint8_t b, char* out) {
  // U+FF61-U+FF9F: EF BD A1-BF, then EF BE 80-9F.
  out[0] = '\xEF';
  out[1] = b < 0xC0 ? '\xBD' : '\xBE';
  out[2] = static_cast<char>(b < 0xC0 ? b : b - 0x40);
  return out + 3;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Returns how many bytes of eight, loaded into a word, come before the first
// whose high bit is set in high (the word's high bits, not all clear).
inline int leading_ascii(std::uint64_t high) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countr_zero(high) / 8;
  } else {
    return std::countl_zero(high) / 8;
  }
}

// Returns the high bit of each byte of word that is 'm', and maybe of bytes
// after the first 'm' (never before it, in the order of memory).
inline std::uint64_t finals(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    const std::uint64_t x = word ^ (kOnes * 'm');
    return (x - kOnes) & ~x & kHighBits;
  } else {
    std::uint64_t found = 0;
    for (int i = 0; i < 8; ++i) {
      if (((word >> (56 - 8 * i)) & 0xFF) == 'm') found |= std::uint64_t{0x80} << (56 - 8 * i);
    }
    return found;
  }
}

}  // namespace

std::size_t write_pair_glyph(std::uint8_t lead, std::uint8_t trail, Ambiguous ambiguous,
                             char* out) {
  const char* end =
      put_pair(glyphs(), kRowOf[lead], kColumnOf[trail], ambiguous == Ambiguous::Narrow, out);
  return static_cast<std::size_t>(end - out);
}

std::size_t ScreenDecoder::decode(std::string_view bytes, char* out) {
  return decode_run<false>(bytes, out, nullptr);
}

std::size_t ScreenDecoder::decode(std::string_view bytes, char* out, EscapeRewriter& rewriter) {
  return decode_run<true>(bytes, out, &rewriter);
}

template <bool kRewrite>
std::size_t ScreenDecoder::decode_run(std::string_view bytes, char* out, EscapeRewriter* rewriter) {
  const bool narrow = ambiguous_ == Ambiguous::Narrow;
  const GlyphTable& table = glyphs();
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  char* o = out;
  if (splitter_.holding() && p != end) {
    const char pair[2] = {static_cast<char>(splitter_.take_held()), *p};
    const Split s = split_at(std::string_view(pair, 2));
    if (s.piece == Piece::Pair) {
      o = put_pair(table, kRowOf[s.first], kColumnOf[s.second], narrow, o);
      ++p;
    } else {
      o = put_placeholder(o);  // and the byte takes effect on its own
    }
  }
  while (p != end) {
    // Runs of ASCII, eight bytes at a time: copied whole, kept up to the
    // first byte that is not ASCII.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      std::memcpy(o, p, 8);
      std::uint64_t high = word & kHighBits;
      if constexpr (kRewrite) high |= finals(word);
      const auto ascii = high == 0 ? 8 : leading_ascii(high);
      p += ascii;
      o += ascii;
      if (ascii != 8) break;
    }
    if (p == end) break;
    if (kRewrite && *p == 'm') {
      o += rewriter->before_final(bytes.data(), p, o);
      *o++ = *p++;
      continue;
    }
    const Split s = split_at(std::string_view(p, static_cast<std::size_t>(end - p)));
    switch (s.piece) {
      case Piece::Single:
        *o++ = *p;
        break;
      case Piece::Pair:
        o = put_pair(table, kRowOf[s.first], kColumnOf[s.second], narrow, o);
        break;
      case Piece::BrokenPair:
        o = put_placeholder(o);  // and the next byte takes effect on its own
        break;
      case Piece::Katakana:
        o = put_katakana(s.first, o);
        break;
      case Piece::Undefined:
        *o++ = kSinglePlaceholder[0];
        break;
      case Piece::Held:
        splitter_.hold(s.first);
        break;
    }
    p += s.length;
  }
  return static_cast<std::size_t>(o - out);
}

void ScreenDecoder::feed(std::string_view bytes, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + max_output(bytes.size()));
  out.resize(at + decode(bytes, out.data() + at));
}

std::size_t ScreenDecoder::finish(char* out) {
  if (splitter_.take_held() == 0) return 0;
  return static_cast<std::size_t>(put_placeholder(out) - out);
}

void ScreenDecoder::finish(std::string& out) {
  char rest[3];
  out.append(rest, finish(rest));
}

}  // namespace yoji::sjis
