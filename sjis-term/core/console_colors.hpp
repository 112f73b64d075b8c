// SPDX-License-Identifier: MIT
// The console's colours on any terminal. The program was written for a
// console that shows white text on a black screen; a terminal of today may
// show the same attributes dark on light, where white text vanishes.
// ConsoleColors rewrites the program's select-graphic-rendition sequences
// (ESC [ ... m): wherever one of them puts the default colour back (0, an
// empty parameter, 39, 49), the console's default follows it, white text
// (37) and a black background (40). Before the program's first byte it sets
// the console's colours themselves, so that a cleared screen is black.
// Every other byte passes unchanged.
//
// It works on the program's bytes, before the Shift-JIS conversion: an escape
// sequence is ASCII, and ESC never ends a double-byte character.
#pragma once

#include <string>
#include <string_view>

namespace sjis_term {

// Whose colours the program's defaults stand for.
enum class Colors {
  Console,   // the console's: white on black
  Terminal,  // the terminal's own
};

class ConsoleColors {
 public:
  // What starts the stream: the console's colours on a reset terminal.
  static constexpr std::string_view kStart = "\x1b[0;37;40m";

  // Appends bytes to out with the console's colours put in. A sequence split
  // at the end of bytes is held until the next call. Runs of bytes that need
  // nothing are appended whole.
  void feed(std::string_view bytes, std::string& out);
  // Appends a held partial sequence unchanged; for the end of the stream.
  void finish(std::string& out);

  // The same in pieces, for a pass that stops at each 'm'. Appends kStart
  // when bytes are the stream's first, then what was held, completed by as
  // much of bytes as it needs; returns how many of bytes it took.
  std::size_t take_start(std::string_view bytes, std::string& out);
  // Returns what the console's colours put before the 'm' at at, the bytes
  // from begin on having passed as they are: the additions when ESC [ and
  // parameters end there, else nothing. Looks back to begin only.
  static std::string_view additions_before(const char* begin, const char* at);
  // Holds the sequence that bytes, passed as they are, leave open where the
  // colours could still change it (ESC, or ESC [ and parameters); returns its length.
  std::size_t hold_open_end(std::string_view bytes);

 private:
  std::string held_;  // the start of a sequence that the last bytes left open
  bool started_ = false;
};

// Returns what the console's colours add to the parameters of an SGR
// sequence (the bytes between ESC [ and m): ";37" when it leaves the
// foreground at its default, ";40" the background, both for an empty
// parameter list ("0;37;40" then); nothing when it sets both itself.
std::string_view console_additions(std::string_view parameters);

}  // namespace sjis_term
