// SPDX-License-Identifier: MIT
// Fuzzes sjis-term's converters, the codec's screen decoder and keyboard
// encoder and --filter's one pass with the console's colours, with
// arbitrary bytes, each fed whole, one byte per read, and (up to kSplitAll
// bytes) in two reads split at every position: how the bytes are split must
// never change the result.
//
// Program to terminal: the output fits the room the decoder asks for, it is
// well-formed UTF-8 (and as UTF-16 it holds no replacement character), and
// text of printable bytes and whole pairs takes as many terminal cells as the
// program gives it columns (on a narrow terminal, where the C library's
// widths hold).
// --filter's one pass gives what the colours' rewrite, then the conversion,
// give.
// Keyboard to program: the output is Shift-JIS the program can read, and
// every byte below 0x80 (keys, control bytes, escape sequences) gets through
// in order, whatever broken UTF-8 stands around it; the only other bytes
// below 0x80 are the single-byte forms of ¥ and ‾. The output fits the room
// the encoder asks for.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>

#include "codec/cp932.hpp"
#include "codec/keyboard_encoder.hpp"
#include "codec/utf16.hpp"
#include "host_terminal/cursor_report.hpp"
#include "host_terminal/screen_decoder.hpp"
#include "sjis-term/core/console_colors.hpp"
#include "sjis-term/core/one_pass.hpp"

namespace {

using yoji::sjis::Ambiguous;
using yoji::sjis::KeyboardEncoder;
using yoji::sjis::ScreenDecoder;

// Inputs up to this length are also split in two at every position.
constexpr std::size_t kSplitAll = 64;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Decodes into a buffer of exactly the room the decoder asks for, where the
// address sanitizer sees a byte written past it.
std::string screen(std::string_view bytes, Ambiguous ambiguous) {
  ScreenDecoder decoder(ambiguous);
  const std::size_t room = ScreenDecoder::max_output(bytes.size());
  const auto out = std::make_unique<char[]>(room);
  std::size_t n = decoder.decode(bytes, out.get());
  n += decoder.finish(out.get() + n);
  check(n <= room, "the screen fits its room");
  return std::string(out.get(), n);
}

std::string screen_split(std::string_view bytes, std::size_t at, Ambiguous ambiguous) {
  ScreenDecoder decoder(ambiguous);
  std::string out;
  decoder.feed(bytes.substr(0, at), out);
  decoder.feed(bytes.substr(at), out);
  decoder.finish(out);
  return out;
}

std::string screen_bytewise(std::string_view bytes, Ambiguous ambiguous) {
  ScreenDecoder decoder(ambiguous);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) decoder.feed(bytes.substr(i, 1), out);
  decoder.finish(out);
  return out;
}

// Encodes into a buffer of exactly the room the encoder asks for.
std::string keyboard(std::string_view bytes) {
  KeyboardEncoder encoder;
  const std::size_t room = KeyboardEncoder::max_output(bytes.size());
  const auto out = std::make_unique<char[]>(room);
  const std::size_t n = encoder.encode(bytes, out.get());
  check(n <= room, "the keys fit their room");
  return std::string(out.get(), n);
}

std::string keyboard_split(std::string_view bytes, std::size_t at) {
  KeyboardEncoder encoder;
  std::string out;
  encoder.feed(bytes.substr(0, at), out);
  encoder.feed(bytes.substr(at), out);
  return out;
}

std::string keyboard_bytewise(std::string_view bytes) {
  KeyboardEncoder encoder;
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) encoder.feed(bytes.substr(i, 1), out);
  return out;
}

// Returns true when utf8 is well-formed UTF-8 (NUL bytes included).
bool is_well_formed(std::string_view utf8) {
  std::mbstate_t state{};
  while (!utf8.empty()) {
    wchar_t c = 0;
    const std::size_t n = std::mbrtowc(&c, utf8.data(), utf8.size(), &state);
    if (n > utf8.size()) return false;
    utf8.remove_prefix(n == 0 ? 1 : n);
  }
  return true;
}

// Returns true when the UTF-16 of utf8, split in two reads, holds no U+FFFD.
bool utf16_is_clean(std::string_view utf8) {
  yoji::sjis::Utf8ToUtf16 converter;
  std::u16string units(yoji::sjis::Utf8ToUtf16::max_output(utf8.size()), u'\0');
  const std::size_t half = utf8.size() / 2;
  std::size_t n = converter.convert(utf8.substr(0, half), units.data());
  n += converter.convert(utf8.substr(half), units.data() + n);
  n += converter.finish(units.data() + n);
  return units.substr(0, n).find(u'\uFFFD') == std::u16string::npos;
}

// Returns the terminal cells of UTF-8 text by the C library's widths, or -1
// when the text is not well-formed UTF-8 or holds a character of no width.
int cells_of(std::string_view utf8) {
  std::mbstate_t state{};
  int cells = 0;
  while (!utf8.empty()) {
    wchar_t c = 0;
    const std::size_t n = std::mbrtowc(&c, utf8.data(), utf8.size(), &state);
    if (n == 0 || n > utf8.size()) return -1;
    const int width = wcwidth(c);
    if (width < 0) return -1;
    cells += width;
    utf8.remove_prefix(n);
  }
  return cells;
}

// Returns the columns the program gives bytes, when they are all printable
// single bytes and whole pairs; -1 otherwise.
int columns_of(std::string_view sjis) {
  int columns = 0;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    if (yoji::sjis::is_lead_byte(b)) {
      if (i + 1 >= sjis.size() ||
          !yoji::sjis::is_trail_byte(static_cast<std::uint8_t>(sjis[i + 1])))
        return -1;
      columns += 2;
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      return -1;
    } else {
      columns += 1;
    }
  }
  return columns;
}

void check_screen(std::string_view bytes) {
  for (const Ambiguous ambiguous : {Ambiguous::Narrow, Ambiguous::Wide}) {
    const std::string whole = screen(bytes, ambiguous);
    check(screen_bytewise(bytes, ambiguous) == whole, "one byte per read shows the same");
    for (std::size_t at = 0; bytes.size() <= kSplitAll && at <= bytes.size(); ++at) {
      check(screen_split(bytes, at, ambiguous) == whole, "a split read shows the same");
    }
    check(is_well_formed(whole), "the terminal gets well-formed UTF-8");
    check(utf16_is_clean(whole), "as UTF-16 the screen needs no replacement character");
    if (ambiguous == Ambiguous::Narrow) {
      const int columns = columns_of(bytes);
      if (columns >= 0) check(cells_of(whole) == columns, "every column of the program holds");
    }
  }
}

void check_keyboard(std::string_view bytes) {
  const std::string whole = keyboard(bytes);
  check(keyboard_bytewise(bytes) == whole, "one byte per read sends the same");
  for (std::size_t at = 0; bytes.size() <= kSplitAll && at <= bytes.size(); ++at) {
    check(keyboard_split(bytes, at) == whole, "a split read sends the same");
  }
  std::string ascii_in;
  for (const char c : bytes) {
    if (static_cast<std::uint8_t>(c) < 0x80) ascii_in.push_back(c);
  }
  std::size_t matched = 0;  // bytes of ascii_in found in the output so far
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(whole[i]);
    if (yoji::sjis::is_lead_byte(b)) {
      check(i + 1 < whole.size(), "a pair is sent whole");
      const auto trail = static_cast<std::uint8_t>(whole[i + 1]);
      check(yoji::sjis::decode_pair(b, trail).has_value(), "a pair sent is one CP932 defines");
      ++i;
    } else if (b < 0x80) {
      if (matched < ascii_in.size() && whole[i] == ascii_in[matched]) {
        ++matched;
      } else {
        // CP932 has single-byte forms of two characters: ¥ is 0x5C and ‾ is 0x7E.
        check(b == 0x5C || b == 0x7E, "a byte below 0x80 comes from the keys");
      }
    } else {
      check(b >= 0xA1 && b <= 0xDF, "a single byte sent is ASCII or half-width katakana");
    }
  }
  check(matched == ascii_in.size(), "every byte below 0x80 gets through in order");
}

// Returns the console's colours, then the conversion, in two passes.
std::string two_passes(std::string_view bytes, std::size_t at) {
  sjis_term::ConsoleColors colors;
  std::string coloured;
  colors.feed(bytes.substr(0, at), coloured);
  colors.feed(bytes.substr(at), coloured);
  colors.finish(coloured);
  return screen(coloured, Ambiguous::Narrow);
}

// Returns --filter's one pass over bytes, read in two parts split at at.
std::string one_pass(std::string_view bytes, std::size_t at) {
  sjis_term::OnePassConverter converter(Ambiguous::Narrow, sjis_term::Colors::Console);
  std::string out;
  for (const std::string_view part : {bytes.substr(0, at), bytes.substr(at)}) {
    const std::size_t room = sjis_term::OnePassConverter::max_output(part.size());
    const auto buffer = std::make_unique<char[]>(room);
    const std::size_t n = converter.convert(part, buffer.get());
    check(n <= room, "the one pass fits its room");
    out.append(buffer.get(), n);
  }
  converter.finish(out);
  return out;
}

void check_one_pass(std::string_view bytes) {
  const std::string expected = two_passes(bytes, bytes.size());
  check(one_pass(bytes, bytes.size()) == expected, "one pass shows what two passes show");
  for (std::size_t at = 0; bytes.size() <= kSplitAll && at <= bytes.size(); ++at) {
    check(one_pass(bytes, at) == expected, "a split read in one pass shows the same");
  }
}

void check_cursor_report(std::string_view bytes) {
  const auto report = yoji::find_cursor_report(bytes);
  if (!report) return;
  check(report->start + report->length <= bytes.size() && bytes[report->start] == '\x1b' &&
            bytes[report->start + report->length - 1] == 'R',
        "a cursor report is ESC ... R inside the bytes");
  check(report->row >= 0 && report->column >= 0, "a cursor report has no negative numbers");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  check(std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr, "the C.UTF-8 locale is there");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_screen(bytes);
  check_keyboard(bytes);
  check_one_pass(bytes);
  check_cursor_report(bytes);
  return 0;
}
