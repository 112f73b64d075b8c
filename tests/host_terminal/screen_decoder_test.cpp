// SPDX-License-Identifier: MIT
// The program's screens for a UTF-8 terminal, each kind of byte in both
// width modes, and reads split anywhere.
#include "host_terminal/screen_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "codec/cp932.hpp"
#include "codec/utf8.hpp"
#include "support/iconv_oracle.hpp"

namespace yoji::sjis {
namespace {

using namespace std::string_literals;

std::string decode(std::string_view bytes, Ambiguous ambiguous) {
  ScreenDecoder decoder(ambiguous);
  std::string out;
  decoder.feed(bytes, out);
  decoder.finish(out);
  return out;
}

struct ScreenCase {
  const char* what;
  std::string program;  // what the program writes
  std::string narrow;   // what a terminal that shows ambiguous characters narrow gets
  std::string wide;     // ... and one that shows them wide
};

const ScreenCase kScreenCases[] = {
    {"control bytes and escape sequences", "\x1b[2J\x1b[4;5H\x1b[5;31mAB\x07\r\n\x08 \x08",
     "\x1b[2J\x1b[4;5H\x1b[5;31mAB\x07\r\n\x08 \x08",
     "\x1b[2J\x1b[4;5H\x1b[5;31mAB\x07\r\n\x08 \x08"},
    {"kanji and a full-width digit", "\x97\x63\x82\x50", "幼１", "幼１"},
    {"half-width katakana, one cell", "\xb1\xdf", "ｱﾟ", "ｱﾟ"},
    {"the corner star", "\x81\x99", "☆ ", "☆"},
    {"the block of the block letters", "\x81\xa1\x81\xa1", "■■■■", "■■"},
    {"Greek, of ambiguous width", "\x83\x9f", "Α ", "Α"},
    {"frame piece 0x86A3: horizontal", "\x86\xa3", "──", "─"},
    {"frame piece 0x86A5: vertical", "\x86\xa5", "│ ", "│"},
    {"the unit sign 0x8761", "(\x87\x61)", "(㌢)", "(㌢)"},
    {"0x87 0x00 of the weight prompt", "(\x87\x00)"s, "(〓\0)"s, "(〓\0)"s},
    {"a lead byte, then the bell", "\x82\x07", "〓\x07", "〓\x07"},
    {"a lead byte, then an escape sequence", "\x82\x1b[H", "〓\x1b[H", "〓\x1b[H"},
    {"a lead byte, then a blank", "\x82 ", "〓 ", "〓 "},
    {"a lead byte, then a byte that is never a trail", "\x82\xfd", "〓?", "〓?"},
    {"a pair CP932 does not define", "\x85\x40", "〓", "〓"},
    {"a user-defined character", "\xf0\x40", "〓", "〓"},
    {"single bytes CP932 does not define", "\x80\xa0\xfd\xfe\xff", "?????", "?????"},
    {"a lead byte at the end of the stream", "A\x82", "A〓", "A〓"},
};

TEST(ScreenDecoder, ConvertsEachKindOfByte) {
  for (const auto& c : kScreenCases) {
    EXPECT_EQ(decode(c.program, Ambiguous::Narrow), c.narrow) << c.what;
    EXPECT_EQ(decode(c.program, Ambiguous::Wide), c.wide) << c.what;
  }
}

// All the cases in one stream, as the program might write them.
std::string all_cases_program() {
  std::string s;
  for (const auto& c : kScreenCases) s += c.program + "|";
  return s;
}

TEST(ScreenDecoder, ASplitReadChangesNothing) {
  const std::string program = all_cases_program();
  for (const Ambiguous ambiguous : {Ambiguous::Narrow, Ambiguous::Wide}) {
    const std::string whole = decode(program, ambiguous);
    for (std::size_t at = 0; at <= program.size(); ++at) {
      ScreenDecoder decoder(ambiguous);
      std::string out;
      decoder.feed(std::string_view(program).substr(0, at), out);
      decoder.feed(std::string_view(program).substr(at), out);
      decoder.finish(out);
      ASSERT_EQ(out, whole) << "split at " << at;
    }
    ScreenDecoder decoder(ambiguous);
    std::string out;
    for (const char c : program) decoder.feed(std::string_view(&c, 1), out);
    decoder.finish(out);
    EXPECT_EQ(out, whole) << "one byte at a time";
  }
}

TEST(ScreenDecoder, HoldsALeadByteUntilItsPairIsComplete) {
  ScreenDecoder decoder(Ambiguous::Narrow);
  std::string out;
  decoder.feed("AB\x81", out);
  EXPECT_EQ(out, "AB");
  EXPECT_TRUE(decoder.holding());
  decoder.feed("\x99", out);
  EXPECT_EQ(out, "AB☆ ");
  EXPECT_FALSE(decoder.holding());
}

// Where the terminal's text for a code departs from iconv's decoding of it.
enum class Departure {
  FramePiece,
  UndefinedPair,
  UserDefined,
  LeadWithoutTrail,
  LeadAtTheEnd,
  UndefinedSingle,
};

struct DocumentedDeparture {
  Departure kind;
  const char* what;
  std::size_t codes;  // of the 65,536 two-byte codes, those that show it
};

// Every departure from iconv, with the two-byte codes that show it. Of the
// 60 x 188 pairs of lead and trail bytes CP932 defines 9604; 196 bytes are
// no lead, 68 no trail; 5 bytes are undefined, 2 of them trail bytes.
const DocumentedDeparture kDepartures[] = {
    {Departure::FramePiece, "the frame pieces 0x86A3 and 0x86A5 show as ─ and │", 2},
    {Departure::UndefinedPair, "a pair CP932 does not define shows as 〓", 11280 - 9604 - 2},
    {Departure::UserDefined, "a user-defined character (private use) shows as 〓", 1880},
    {Departure::LeadWithoutTrail,
     "a lead byte before a byte that cannot end a pair shows as 〓, then that byte acts", 60 * 68},
    {Departure::LeadAtTheEnd, "a lead byte at the end of the stream shows as 〓", 196 * 60},
    {Departure::UndefinedSingle,
     "a single byte CP932 does not define (0x80, 0xA0, 0xFD-0xFF) shows as ?",
     5 * 256 + 196 * 5 + 60 * 3 - 5 * 5},
};

// Returns what the terminal gets for a single byte b in a stream where it
// stands alone (last says it ends the stream), with iconv deciding what b
// is; records its departure from iconv.
std::string shown_alone(test::Iconv& to_utf8, std::uint8_t b, bool last,
                        std::map<Departure, bool>& departures) {
  const char byte = static_cast<char>(b);
  if (const auto text = to_utf8.convert(std::string_view(&byte, 1))) return *text;
  if (is_lead_byte(b)) {
    departures[last ? Departure::LeadAtTheEnd : Departure::LeadWithoutTrail] = true;
    return std::string(kPlaceholder);
  }
  departures[Departure::UndefinedSingle] = true;
  return std::string(kSinglePlaceholder);
}

TEST(ScreenDecoder, DepartsFromIconvOnlyAsDocumented) {
  test::Iconv to_utf8("UTF-8", "CP932");
  test::Iconv to_utf32("UTF-32LE", "CP932");
  ASSERT_TRUE(to_utf8.ok() && to_utf32.ok());
  std::map<Departure, std::size_t> codes;
  for (unsigned code = 0; code < 0x10000; ++code) {
    const auto first = static_cast<std::uint8_t>(code >> 8);
    const auto second = static_cast<std::uint8_t>(code & 0xFF);
    const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
    const std::string_view stream(bytes, 2);
    std::map<Departure, bool> departures;
    std::string expected;
    if (is_lead_byte(first) && is_trail_byte(second)) {
      const auto c = to_utf32.convert(stream);
      if (code == 0x86A3 || code == 0x86A5) {
        departures[Departure::FramePiece] = true;
        expected = code == 0x86A3 ? "─" : "│";
      } else if (!c) {
        departures[Departure::UndefinedPair] = true;
        expected = kPlaceholder;
      } else if (const char32_t cp = test::from_utf32le(*c).at(0); cp >= 0xE000 && cp <= 0xF8FF) {
        departures[Departure::UserDefined] = true;
        expected = kPlaceholder;
      } else {
        expected = *to_utf8.convert(stream);
      }
    } else {
      expected = shown_alone(to_utf8, first, false, departures) +
                 shown_alone(to_utf8, second, true, departures);
    }
    if (departures.empty()) {
      ASSERT_EQ(to_utf8.convert(stream), expected);
    }
    ASSERT_EQ(decode(stream, Ambiguous::Wide), expected) << std::hex << code;
    for (const auto& [kind, shown] : departures) codes[kind] += shown;
  }
  for (const auto& d : kDepartures) EXPECT_EQ(codes[d.kind], d.codes) << d.what;
}

// Glyphs that a narrow terminal shows doubled: lines and blocks.
const char32_t kDoubled[] = {U'─', U'━', U'―', U'■'};

TEST(ScreenDecoder, OnANarrowTerminalPadsOrDoublesEveryCharacterOfAmbiguousWidth) {
  std::size_t padded = 0;
  std::size_t doubled = 0;
  for (unsigned lead = 0; lead < 0x100; ++lead) {
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      if (!is_lead_byte(static_cast<std::uint8_t>(lead)) ||
          !is_trail_byte(static_cast<std::uint8_t>(trail)))
        continue;
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::string_view stream(bytes, 2);
      const std::string wide = decode(stream, Ambiguous::Wide);
      const std::string narrow = decode(stream, Ambiguous::Narrow);
      // Below U+3000 every character of CP932 is of ambiguous width: in
      // UTF-8 its first byte is below 0xE3.
      if (static_cast<std::uint8_t>(wide[0]) >= 0xE3) {
        ASSERT_EQ(narrow, wide) << std::hex << lead << trail;
      } else if (std::find_if(std::begin(kDoubled), std::end(kDoubled),
                              [&](char32_t c) { return utf8(c) == wide; }) != std::end(kDoubled)) {
        ASSERT_EQ(narrow, wide + wide) << std::hex << lead << trail;
        ++doubled;
      } else {
        ASSERT_EQ(narrow, wide + " ") << std::hex << lead << trail;
        ++padded;
      }
    }
  }
  EXPECT_EQ(doubled, 5u);  // ─ twice (0x849F, and the frame piece 0x86A3), ━, ―, ■
  EXPECT_EQ(padded, 303u);
}

}  // namespace
}  // namespace yoji::sjis
