#include "screen_decoder.hpp"

#include <cstring>

#include "cp932.hpp"
#include "utf8.hpp"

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

// Writes the glyph of the pair lead, trail to out; returns the end of what
// it wrote. Assumes lead and trail form a pair.
inline char* put_pair(std::uint8_t lead, std::uint8_t trail, bool narrow, char* out) {
  char32_t c = kDecodeTable[lead_index(lead)][trail_index(trail)];
  if (lead == 0x86 && (trail == 0xA3 || trail == 0xA5)) {
    c = trail == 0xA3 ? kHorizontal : kVertical;
  } else if (c == 0 || is_private_use(c)) {
    return put_placeholder(out);
  }
  const std::size_t n = write_utf8(c, out);
  if (!narrow || !is_ambiguous(c)) return out + n;
  if (is_doubled(c)) {
    std::memcpy(out + n, out, n);
    return out + 2 * n;
  }
  out[n] = ' ';
  return out + n + 1;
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

}  // namespace

std::size_t write_pair_glyph(std::uint8_t lead, std::uint8_t trail, Ambiguous ambiguous,
                             char* out) {
  return static_cast<std::size_t>(put_pair(lead, trail, ambiguous == Ambiguous::Narrow, out) - out);
}

std::size_t ScreenDecoder::decode(std::string_view bytes, char* out) {
  const bool narrow = ambiguous_ == Ambiguous::Narrow;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  char* o = out;
  if (held_ != 0 && p != end) {
    const std::uint8_t lead = held_;
    held_ = 0;
    const auto b = static_cast<std::uint8_t>(*p);
    if (is_trail_byte(b)) {
      o = put_pair(lead, b, narrow, o);
      ++p;
    } else {
      o = put_placeholder(o);  // and b takes effect on its own
    }
  }
  while (p != end) {
    // Runs of ASCII, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & kHighBits) break;
      std::memcpy(o, p, 8);
      p += 8;
      o += 8;
    }
    if (p == end) break;
    const auto b = static_cast<std::uint8_t>(*p);
    if (b < 0x80) {
      *o++ = *p++;
    } else if (is_lead_byte(b)) {
      if (end - p == 1) {
        held_ = b;
        break;
      }
      const auto trail = static_cast<std::uint8_t>(p[1]);
      if (is_trail_byte(trail)) {
        o = put_pair(b, trail, narrow, o);
        p += 2;
      } else {
        o = put_placeholder(o);  // and the next byte takes effect on its own
        ++p;
      }
    } else if (is_katakana_byte(b)) {
      o = put_katakana(b, o);
      ++p;
    } else {
      *o++ = kSinglePlaceholder[0];
      ++p;
    }
  }
  return static_cast<std::size_t>(o - out);
}

void ScreenDecoder::feed(std::string_view bytes, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + max_output(bytes.size()));
  out.resize(at + decode(bytes, out.data() + at));
}

std::size_t ScreenDecoder::finish(char* out) {
  if (held_ == 0) return 0;
  held_ = 0;
  return static_cast<std::size_t>(put_placeholder(out) - out);
}

void ScreenDecoder::finish(std::string& out) {
  char rest[3];
  out.append(rest, finish(rest));
}

}  // namespace yoji::sjis
