// The two directions of sjis-term's conversion, as state machines with no
// I/O: fed byte spans, they append the converted bytes to a string.
//
// Program to terminal (ScreenDecoder): Shift-JIS (code page 932) becomes
// UTF-8, laid out so that the program's columns hold on the terminal:
//   - bytes 0x00-0x7F (text, control bytes, escape sequences) pass unchanged;
//   - half-width katakana 0xA1-0xDF take one cell, as in the program;
//   - a double-byte character takes two cells. Characters of East Asian
//     ambiguous width (in CP932 all those below U+3000: ☆ ■ ─ │ Greek ...)
//     take one cell on a narrow terminal, so there they are padded with a
//     blank, or doubled where the glyph is a line or a block (─ ━ ― ■);
//   - the frame pieces 0x86A3 and 0x86A5 become ─ and │;
//   - a pair that cannot be decoded is the placeholder 〓 (two cells); so is
//     a lead byte followed by a byte that cannot end a pair, and that byte
//     then takes effect as usual (a control byte acts, a blank is shown);
//   - a single byte that CP932 does not define (0x80, 0xA0, 0xFD-0xFF) is "?".
//   - a lead byte at the end of a span is held until the next span.
//
// Keyboard to program (KeyboardEncoder): UTF-8 becomes CP932; bytes
// 0x00-0x7F pass unchanged; a character with no CP932 code, and malformed
// UTF-8, are dropped; a character split across spans is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sjis_term {

// Returns the UTF-8 of code point c; assumes c is a scalar value.
std::string utf8(char32_t c);

// How the terminal shows characters of East Asian ambiguous width.
enum class Ambiguous { Narrow, Wide };

// The placeholder for what cannot be shown: U+3013 GETA MARK, two cells.
inline constexpr std::string_view kPlaceholder = "\u3013";
// What a single byte that CP932 does not define is shown as: one cell.
inline constexpr std::string_view kSinglePlaceholder = "?";

// Returns true for a byte that starts a CP932 double-byte character.
constexpr bool is_lead_byte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// Returns true for a byte that can end a CP932 double-byte character.
constexpr bool is_trail_byte(std::uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Returns the code point of the CP932 pair lead, trail (through iconv), or
// nullopt when CP932 does not define it. The frame pieces are not handled here.
std::optional<char32_t> decode_pair(std::uint8_t lead, std::uint8_t trail);

// Returns the CP932 bytes of code point c (one or two bytes), or an empty
// string when c has none.
std::string encode_char(char32_t c);

// Returns the UTF-8 that shows the pair lead, trail in two cells on a
// terminal of the given kind; assumes lead and trail form a pair.
std::string pair_glyph(std::uint8_t lead, std::uint8_t trail, Ambiguous ambiguous);

class ScreenDecoder {
 public:
  explicit ScreenDecoder(Ambiguous ambiguous) : ambiguous_(ambiguous) {}
  // Appends the terminal's bytes for bytes to out; a final lead byte is held.
  void feed(std::string_view bytes, std::string& out);
  // Appends the placeholder for a held lead byte; for the end of the stream.
  void finish(std::string& out);
  bool holding() const { return held_ != 0; }

 private:
  Ambiguous ambiguous_;
  std::uint8_t held_ = 0;  // a lead byte waiting for its second byte, or 0
};

class KeyboardEncoder {
 public:
  // Appends the program's bytes for the UTF-8 bytes to out; an incomplete
  // final character is held.
  void feed(std::string_view bytes, std::string& out);
  bool holding() const { return needed_ != 0; }

 private:
  char32_t code_ = 0;     // the character being assembled
  int needed_ = 0;        // continuation bytes still to come
  char32_t minimum_ = 0;  // the least code point its length may encode
};

// A cursor-position report (ESC [ row ; column R) found in terminal input.
struct CursorReport {
  std::size_t start;   // offset of its ESC
  std::size_t length;  // bytes it takes
  int row;
  int column;
};

// Returns the first complete cursor-position report in bytes, or nullopt.
std::optional<CursorReport> find_cursor_report(std::string_view bytes);

// Returns how the terminal shows ambiguous characters, given the column the
// cursor reached after one ambiguous character written at column 1.
constexpr Ambiguous ambiguous_from_column(int column) {
  return column >= 3 ? Ambiguous::Wide : Ambiguous::Narrow;
}

}  // namespace sjis_term
