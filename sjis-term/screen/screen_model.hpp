// SPDX-License-Identifier: MIT
// A model of the program's screen, for repaints: libvterm fed the program's
// bytes (after the console colours, so it holds what the terminal was shown),
// with no scrollback, so its memory is that of one screen however long the
// session runs.
//
// It keeps every character as the program wrote it, not as a glyph: a
// double-byte character is two cells, one for each half, each holding both
// bytes (as private-use code points U+F0000 and U+100000 + lead * 256 +
// trail, which libvterm counts one cell wide). A half is overwritten on its
// own, as on the program's console. Half-width katakana are U+FF61-U+FF9F,
// and a byte the conversion shows as ? is kept as that. A repaint shows
// each character as the conversion does, for a terminal of either width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codec/sjis_splitter.hpp"
#include "host_terminal/screen_decoder.hpp"

struct VTerm;
struct VTermScreen;

namespace sjis_term {

using yoji::sjis::Ambiguous;

// What every end leaves the terminal with: attributes reset, the cursor
// visible, autowrap on, insert mode off.
inline constexpr std::string_view kResetAttributes = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[4l";

class ScreenModel {
 public:
  ScreenModel(int rows, int cols);
  ~ScreenModel();
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  // Takes in the program's bytes; a lead byte at the end is held.
  void feed(std::string_view bytes);
  // Gives the screen a new size, as the program's terminal got.
  void resize(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Returns the terminal's bytes that draw the whole screen as it stands, on
  // a terminal that shows ambiguous characters as ambiguous says: every cell
  // with its attribute, then the cursor where the program left it, the
  // attribute in force and the cursor's visibility. Insert mode is off and
  // autowrap on afterwards. A double-byte character with one half
  // overwritten keeps its other half where the terminal shows it as two
  // glyphs, and is a blank where it shows one.
  std::string repaint(Ambiguous ambiguous) const;

  // Returns the bytes that leave the terminal fit for a shell: attributes
  // reset, the cursor visible, autowrap on, insert mode off, and the cursor
  // at the start of a blank line below what the program drew, or at home on
  // a cleared screen when the program's last act was to clear it. The cursor
  // moves down relative to where the program left it, so this also holds
  // for a program that writes lines without positioning.
  std::string farewell() const;

  // Returns what the terminal needs after the bytes of the size notice, which
  // are not the program's: the reset, then the cursor at home on a cleared screen.
  static std::string farewell_from_notice() {
    return std::string(kResetAttributes) + "\x1b[H\x1b[2J";
  }

 private:
  // Returns true when row (from 0) holds nothing but blanks.
  bool blank_row(int row) const;
  friend struct ModelCallbacks;

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int cols_;
  yoji::sjis::SjisSplitter splitter_;  // holds a lead byte waiting for its second byte
  int sequence_ = 0;             // 0, 1 after ESC, 2 within ESC [: to see erases of the display
  bool erased_display_ = false;  // the program has erased the display at some time
  bool cursor_visible_ = true;
  std::string scratch_;
};

// Returns the notice shown instead of the program's screen on a terminal of
// rows x cols, smaller than 80x24: the screen cleared, then the notice at
// the top, on one line when it fits, else broken before the English.
std::string size_notice(int rows, int cols, Ambiguous ambiguous);

}  // namespace sjis_term
