// sjis-term's converters: program to terminal and keyboard to program.
#include "convert.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sjis_term {
namespace {

using namespace std::string_literals;

// Runs a whole stream through a fresh decoder. The call to finish matters: a lead byte still held
// at the end comes out as 〓 there, as in "A\x82", which gives "A〓".
std::string decode(std::string_view bytes, Ambiguous ambiguous) {
  ScreenDecoder decoder(ambiguous);
  std::string out;
  decoder.feed(bytes, out);
  decoder.finish(out);
  return out;
}

// Feeds everything in one call and has no closing step, so it returns just what the encoder gives
// out while reading.
std::string encode(std::string_view bytes) {
  KeyboardEncoder encoder;
  std::string out;
  encoder.feed(bytes, out);
  return out;
}

// One input with its two expected outputs. They differ where a two-byte character is of ambiguous
// width: a narrow terminal draws it in one cell, so the output must fill the second column.
struct ScreenCase {
  const char* what;
  std::string program;  // what the program writes
  std::string narrow;   // what a terminal that shows ambiguous characters narrow gets
  std::string wide;     // ... and one that shows them wide
};

// On a narrow terminal the second column is filled with a blank (☆) or by doubling the character
// (■, ─), so that blocks and lines stay unbroken. A lead byte followed by a byte that cannot be a
// trail gives 〓, and that byte is then handled on its own: 0x82 0x07 gives 〓 and still rings the
// bell. A pair without a character gives one 〓, a lone undefined byte one "?". The strings with a
// zero byte need the s suffix, or they would end at it.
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
  // The last case ends in a lone lead byte, and "|" (0x7C) is in the trail range, so in this
  // stream the two meet as a pair, unlike when the case is decoded alone.
  std::string s;
  for (const auto& c : kScreenCases) s += c.program + "|";
  return s;
}

// Reads from a program can break anywhere, so the output may not depend on where. The expected
// text is the decoder's own output for the unsplit stream; whether that is right is checked by the
// table test.
TEST(ScreenDecoder, ASplitReadChangesNothing) {
  const std::string program = all_cases_program();
  for (const Ambiguous ambiguous : {Ambiguous::Narrow, Ambiguous::Wide}) {
    const std::string whole = decode(program, ambiguous);
    // Runs up to and including size(), so an empty first and an empty second feed are tried too.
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
    // The explicit length of 1 lets the zero byte through as data.
    for (const char c : program) decoder.feed(std::string_view(&c, 1), out);
    decoder.finish(out);
    EXPECT_EQ(out, whole) << "one byte at a time";
  }
}

// Output is held back no longer than needed: "AB" appears at once and just 0x81 waits. feed
// appends to out, so the second check sees the earlier text as well.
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

// One typed input and the bytes expected from it. There is no width here, so a single expectation
// is enough.
struct KeyboardCase {
  const char* what;
  std::string typed;    // UTF-8 from the terminal
  std::string program;  // what the program reads
};

// Unlike the screen side, nothing stands in for what cannot be converted: it vanishes, so the
// program sees no keys that were not typed. After the unfinished \xe3\x81 the "a" must survive.
// The literals are cut before "a" because a hex escape would otherwise take it in as another
// digit.
const KeyboardCase kKeyboardCases[] = {
    {"ASCII, control bytes and escape sequences", "1m\r\x03\x1b[D\x7f", "1m\r\x03\x1b[D\x7f"},
    {"a full-width digit", "１", "\x82\x50"},
    {"kanji, the star and the block", "幼☆■", "\x97\x63\x81\x99\x81\xa1"},
    {"half-width katakana", "ｱ", "\xb1"},
    {"the full-width tilde", "～", "\x81\x60"},
    {"characters without a CP932 code are dropped", "aé€😀b", "ab"},
    {"a broken character is dropped, the byte after it kept",
     "\xe3\x81"
     "a",
     "a"},
    {"stray, overlong and surrogate sequences are dropped",
     "\x80\xc0\x80\xed\xa0\x80\xff"
     "z",
     "z"},
};

TEST(KeyboardEncoder, ConvertsEachKindOfKey) {
  for (const auto& c : kKeyboardCases) EXPECT_EQ(encode(c.typed), c.program) << c.what;
}

// Cuts fall inside the three-byte and four-byte characters too, so the encoder must carry an
// unfinished character over to the next feed.
TEST(KeyboardEncoder, ASplitReadChangesNothing) {
  std::string typed;
  for (const auto& c : kKeyboardCases) typed += c.typed + "|";
  const std::string whole = encode(typed);
  for (std::size_t at = 0; at <= typed.size(); ++at) {
    KeyboardEncoder encoder;
    std::string out;
    encoder.feed(std::string_view(typed).substr(0, at), out);
    encoder.feed(std::string_view(typed).substr(at), out);
    ASSERT_EQ(out, whole) << "split at " << at;
  }
}

TEST(CursorReport, IsFoundAmongOtherKeys) {
  // The cursor-up sequence at offset 2 must be passed over. The report starts at 5, after "ab" and
  // three bytes, and ESC [ 1 2 ; 3 R makes 7 bytes.
  const auto report = find_cursor_report("ab\x1b[A\x1b[12;3Rcd");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->start, 5u);
  EXPECT_EQ(report->length, 7u);
  EXPECT_EQ(report->row, 12);
  EXPECT_EQ(report->column, 3);
  // Not reports: one without its final R, one without a column, one without the escape and
  // bracket.
  EXPECT_FALSE(find_cursor_report("\x1b[12;3"));
  EXPECT_FALSE(find_cursor_report("\x1b[12R"));
  EXPECT_FALSE(find_cursor_report("12;3R"));
}

// With the star written at column 1, the cursor stands at 2 if it took one cell and at 3 if it
// took two.
TEST(CursorReport, TheColumnAfterOneStarTellsTheWidth) {
  EXPECT_EQ(ambiguous_from_column(2), Ambiguous::Narrow);
  EXPECT_EQ(ambiguous_from_column(3), Ambiguous::Wide);
}

}  // namespace
}  // namespace sjis_term
