// SPDX-License-Identifier: MIT
// The program's Shift-JIS screens as UTF-8 for a terminal of today, laid
// out so that the program's columns hold:
//   - bytes 0x00-0x7F (text, control bytes, escape sequences) pass unchanged;
//   - half-width katakana 0xA1-0xDF take one cell, as in the program;
//   - a double-byte character takes two cells. Characters of East Asian
//     ambiguous width (in CP932 all those below U+3000: ☆ ■ ─ │ Greek ...)
//     take one cell on a narrow terminal, so there they are padded with a
//     blank, or doubled where the glyph is a line or a block (─ ━ ― ■);
//   - the frame pieces 0x86A3 and 0x86A5 become ─ and │;
//   - a pair that CP932 does not define, and a user-defined character
//     (private use), is the placeholder 〓 (two cells); so is a lead byte
//     followed by a byte that cannot end a pair, and that byte then takes
//     effect as usual (a control byte acts, a blank is shown);
//   - a single byte that CP932 does not define (0x80, 0xA0, 0xFD-0xFF) is "?";
//   - a lead byte at the end of a read is held until the next one.
// No allocation per character: decode writes into the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/sjis_splitter.hpp"

namespace yoji::sjis {

// How the terminal shows characters of East Asian ambiguous width.
enum class Ambiguous { Narrow, Wide };

// The placeholder for what cannot be shown: U+3013 GETA MARK, two cells.
inline constexpr std::string_view kPlaceholder = "\u3013";
// What a single byte that CP932 does not define is shown as: one cell.
inline constexpr std::string_view kSinglePlaceholder = "?";

// Writes to out (room for 6 bytes) the UTF-8 that shows the pair lead, trail
// in two cells; returns its length. Assumes lead and trail form a pair.
std::size_t write_pair_glyph(std::uint8_t lead, std::uint8_t trail, Ambiguous ambiguous, char* out);

// What puts colours into the program's select-graphic-rendition sequences
// in the decoder's own pass: the run of ASCII stops at each 'm', the final
// byte of such a sequence, and nowhere else.
class EscapeRewriter {
 public:
  // The most before_final writes.
  static constexpr std::size_t kMostWritten = 16;
  // Writes to out (room for kMostWritten) what goes before the 'm' at at,
  // the call's bytes starting at begin; returns its length.
  virtual std::size_t before_final(const char* begin, const char* at, char* out) = 0;

 protected:
  ~EscapeRewriter() = default;
};

class ScreenDecoder {
 public:
  explicit ScreenDecoder(Ambiguous ambiguous) : ambiguous_(ambiguous) {}

  // Returns the most bytes decode writes for n bytes, or finish after them.
  static constexpr std::size_t max_output(std::size_t n) { return 3 * n + 3; }

  // Writes the terminal's bytes for the program's bytes to out, which has
  // room for max_output(bytes.size()) (all of which it may use as scratch);
  // returns their count. A final lead byte is held for the next call.
  std::size_t decode(std::string_view bytes, char* out);
  // As decode, with what rewriter writes before each 'm' that is a byte of
  // its own, in the same pass. out has room for max_output of bytes with
  // what rewriter adds.
  std::size_t decode(std::string_view bytes, char* out, EscapeRewriter& rewriter);
  // Appends the terminal's bytes for bytes to out (bytes not inside out).
  void feed(std::string_view bytes, std::string& out);

  // Writes the placeholder for a held lead byte to out (room for 3); returns
  // its length. For the end of the stream.
  std::size_t finish(char* out);
  // Appends the placeholder for a held lead byte to out.
  void finish(std::string& out);

  // Returns true while a lead byte waits for its second byte.
  bool holding() const { return splitter_.holding(); }
  Ambiguous ambiguous() const { return ambiguous_; }

 private:
  // Decodes bytes to out; with rewriter's bytes before each 'm' when kRewrite.
  template <bool kRewrite>
  std::size_t decode_run(std::string_view bytes, char* out, EscapeRewriter* rewriter);

  Ambiguous ambiguous_;
  SjisSplitter splitter_;  // holds a lead byte waiting for its second byte
};

}  // namespace yoji::sjis
