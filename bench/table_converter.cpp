// SPDX-License-Identifier: MIT
// The floor of sjis-term --filter's job: the least a converter of the
// program's Shift-JIS to UTF-8 does, with output byte for byte that of
// sjis-term --filter (narrow ambiguous width). One pass over each read: runs
// of ASCII are copied eight bytes at a time, and every other byte is one
// look-up, by it and the byte after it, in tables built at the start from the
// codec's glyphs. With the console's colours (the default) the runs stop at
// 'm' too: the end of an SGR sequence, the only sequence that they change. An
// 'm' with ESC [ and parameters before it gets the colours that sjis-term
// puts in (console_additions); a sequence still open at the end of a read
// waits for the next. It reads and writes 64 KB at a time, as sjis-term does.
// Usage: table_converter [--colors=terminal] < SHIFT_JIS > UTF_8
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "codec/cp932.hpp"
#include "codec/utf8.hpp"
#include "host_terminal/screen_decoder.hpp"
#include "sjis-term/core/console_colors.hpp"

namespace {

static_assert(std::endian::native == std::endian::little,
              "the ASCII runs read words low byte first");

constexpr std::size_t kReadSize = 65536;
// The longest control sequence followed, as in sjis-term: ESC and 63 more.
constexpr std::size_t kMostHeld = 64;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kLowBits = 0x0101010101010101u;

// The UTF-8 a byte or a pair shows, up to 6 bytes. Eight bytes, copied whole.
struct alignas(8) Glyph {
  char bytes[7];
  std::uint8_t length;
};

// The tables, built at the start from the codec's glyphs.
struct Tables {
  std::array<Glyph, 128 * 256> pairs;   // by (lead - 0x80) << 8 | trail, for every pair
  std::array<Glyph, 256> singles;       // for every byte from 0x80 on that is no pair's start
  std::array<std::uint8_t, 256> kinds;  // kLead | kTrail, for every byte
};
constexpr std::uint8_t kLead = 1;
constexpr std::uint8_t kTrail = 2;

// Returns glyph with the bytes of text, up to 7.
Glyph glyph_of(std::string_view text) {
  Glyph glyph{};
  glyph.length = static_cast<std::uint8_t>(text.copy(glyph.bytes, sizeof glyph.bytes));
  return glyph;
}

// Returns the tables for a narrow terminal (ambiguous characters in one cell).
Tables build_tables() {
  using namespace yoji::sjis;
  Tables t{};
  for (unsigned b = 0; b < 0x100; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    t.kinds[b] = static_cast<std::uint8_t>((is_lead_byte(byte) ? kLead : 0) |
                                           (is_trail_byte(byte) ? kTrail : 0));
    if (b < 0x80) continue;
    char utf8[4];
    const auto c = decode_single(byte);
    t.singles[b] = is_lead_byte(byte) ? glyph_of(kPlaceholder)
                   : c                ? glyph_of({utf8, write_utf8(*c, utf8)})
                                      : glyph_of(kSinglePlaceholder);
    if (!is_lead_byte(byte)) continue;
    for (unsigned trail = 0x40; trail < 0x100; ++trail) {
      if (!is_trail_byte(static_cast<std::uint8_t>(trail))) continue;
      Glyph& glyph = t.pairs[(b - 0x80) << 8 | trail];
      glyph.length = static_cast<std::uint8_t>(
          write_pair_glyph(byte, static_cast<std::uint8_t>(trail), Ambiguous::Narrow, glyph.bytes));
    }
  }
  return t;
}

// Returns word with the high bit set in each byte that is c, and perhaps in
// bytes after the first such: only the lowest is exact.
constexpr std::uint64_t bytes_equal(std::uint64_t word, std::uint8_t c) {
  const std::uint64_t x = word ^ (kLowBits * c);
  return (x - kLowBits) & ~x & kHighBits;
}

// Returns true when b is from low to high.
constexpr bool in(char b, unsigned low, unsigned high) {
  const auto u = static_cast<std::uint8_t>(b);
  return u >= low && u <= high;
}

// Returns the start of the parameters of a control sequence that would end
// at at, ESC [ and they coming before it, when they are few enough for
// sjis-term to follow it (kMostHeld); else nullptr. Looks back to begin only.
const char* parameters_before(const char* begin, const char* at) {
  constexpr std::ptrdiff_t kMost = kMostHeld - 3;  // ESC [ ... final within kMostHeld
  const char* start = at;
  while (start > begin && at - start < kMost && in(start[-1], 0x30, 0x3F)) --start;
  return start - begin >= 2 && start[-1] == '[' && start[-2] == '\x1b' ? start : nullptr;
}

class Converter {
 public:
  explicit Converter(bool colors) : colors_(colors), tables_(build_tables()) {}

  // Writes to out (room for 4 * (end - begin) + 16) what the bytes from begin
  // show; returns the end of what it wrote, and in rest the first byte left
  // for the next call (a final lead byte or a sequence still open), unless
  // at_end.
  char* convert(const char* begin, const char* end, bool at_end, char* o, const char*& rest) {
    // Locals, as what o writes could otherwise be the tables or the mode.
    const bool colors = colors_;
    const Glyph* const pairs = tables_.pairs.data();
    const Glyph* const singles = tables_.singles.data();
    const std::uint8_t* const kinds = tables_.kinds.data();
    const auto put = [&o](const Glyph& glyph) {
      std::memcpy(o, &glyph, sizeof glyph);
      o += glyph.length;
    };
    const char* p = begin;
    for (;;) {
      while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        std::memcpy(o, p, 8);
        const std::uint64_t stops = (word & kHighBits) | (colors ? bytes_equal(word, 'm') : 0);
        const int ascii = stops == 0 ? 8 : std::countr_zero(stops) / 8;
        p += ascii;
        o += ascii;
        if (ascii != 8) break;
      }
      if (p == end) break;
      const auto b = static_cast<std::uint8_t>(*p);
      if (b == 'm' && colors) {
        if (const char* parameters = parameters_before(begin, p)) {
          o = copy(sjis_term::console_additions(
                       std::string_view(parameters, static_cast<std::size_t>(p - parameters))),
                   o);
        }
        *o++ = *p++;
      } else if (b < 0x80) {
        *o++ = *p++;
      } else if ((kinds[b] & kLead) == 0) {
        put(singles[b]);
        ++p;
      } else if (end - p == 1) {
        if (!at_end) break;
        put(singles[b]);
        ++p;
      } else if (const auto trail = static_cast<std::uint8_t>(p[1]); kinds[trail] & kTrail) {
        put(pairs[(b - 0x80u) << 8 | trail]);
        p += 2;
      } else {
        put(singles[b]);  // and the next byte takes effect on its own
        ++p;
      }
    }
    if (colors && !at_end && p == end) {
      // A sequence still open at the end, ESC [ and parameters, waits for the
      // rest; its bytes, ASCII, were copied as they are.
      if (const char* parameters = parameters_before(begin, end)) {
        p = parameters - 2;
      } else if (end > begin && end[-1] == '\x1b') {
        p = end - 1;
      }
      o -= end - p;
    }
    rest = p;
    return o;
  }

 private:
  // Copies text to o; returns the end of the copy.
  static char* copy(std::string_view text, char* o) {
    return std::copy(text.begin(), text.end(), o);
  }

  bool colors_;
  Tables tables_;
};

// Writes all n bytes of buffer to fd; returns false when it cannot.
bool write_all(int fd, const char* buffer, std::size_t n) {
  while (n > 0) {
    const ssize_t written = write(fd, buffer, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    buffer += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool colors = !(argc == 2 && std::string_view(argv[1]) == "--colors=terminal");
  if (argc > 2 || (argc == 2 && colors)) {
    std::fprintf(stderr, "usage: %s [--colors=terminal] < SHIFT_JIS > UTF_8\n", argv[0]);
    return 2;
  }
  static Converter converter(colors);
  std::vector<char> input(kMostHeld + kReadSize);
  std::vector<char> out(4 * input.size() + 16 + sjis_term::ConsoleColors::kStart.size());
  std::size_t held = 0;  // bytes at the start of input left by the last read
  bool started = false;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, input.data() + held, kReadSize);
    if (n < 0 && errno == EINTR) continue;
    const bool at_end = n <= 0;
    if (at_end && held == 0) return 0;
    char* o = out.data();
    if (colors && !started)
      o = std::copy(sjis_term::ConsoleColors::kStart.begin(),
                    sjis_term::ConsoleColors::kStart.end(), o);
    started = true;
    const char* end = input.data() + held + (at_end ? 0 : n);
    const char* rest = nullptr;
    o = converter.convert(input.data(), end, at_end, o, rest);
    if (!write_all(STDOUT_FILENO, out.data(), static_cast<std::size_t>(o - out.data()))) return 1;
    if (at_end) return 0;
    held = static_cast<std::size_t>(end - rest);
    std::memmove(input.data(), rest, held);
  }
}
