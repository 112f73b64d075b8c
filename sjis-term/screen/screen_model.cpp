// SPDX-License-Identifier: MIT
#include "sjis-term/screen/screen_model.hpp"

#include <vterm.h>

#include <cstdio>

#include "codec/utf8.hpp"

namespace sjis_term {

namespace {

using yoji::sjis::Piece;

// Where the model keeps the two halves of double-byte characters (private
// use, one cell each), and half-width katakana.
constexpr char32_t kLeftHalfBase = 0xF0000;
constexpr char32_t kRightHalfBase = 0x100000;
constexpr char32_t kKatakanaBase = 0xFF61;
constexpr std::uint8_t kFirstKatakana = 0xA1;
constexpr std::uint8_t kLastKatakana = 0xDF;
// 〓 in Shift-JIS: what the conversion shows for a pair it cannot decode.
constexpr char32_t kPlaceholderPair = 0x81AC;

// Appends the UTF-8 of c, a scalar value, to out.
void append_utf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, yoji::sjis::write_utf8(c, bytes));
}

// Returns the pair a half of a cell holds, or 0 when c is no half.
std::uint16_t pair_of(std::uint32_t c, char32_t base) {
  return c >= base + 0x8100 && c <= base + 0xFCFF ? static_cast<std::uint16_t>(c - base) : 0;
}

// How the terminal shows a pair: two glyphs of one cell each (an ambiguous
// character on a narrow terminal, padded or doubled), or one of two cells.
struct PairGlyph {
  char bytes[6];
  std::size_t length;
  std::size_t split;  // where the second glyph starts; length when the first takes both cells
  std::string_view left() const { return {bytes, split}; }
  std::string_view right() const { return {bytes + split, length - split}; }
};

// Returns how the terminal shows pair (lead << 8 | trail), from the codec's table.
PairGlyph glyph_of(std::uint16_t pair, Ambiguous ambiguous) {
  PairGlyph glyph{};
  glyph.length =
      yoji::sjis::write_pair_glyph(static_cast<std::uint8_t>(pair >> 8),
                                   static_cast<std::uint8_t>(pair & 0xFF), ambiguous, glyph.bytes);
  // The first glyph ends where the second UTF-8 lead byte starts.
  std::size_t end = 1;
  while (end < glyph.length && (static_cast<std::uint8_t>(glyph.bytes[end]) & 0xC0) == 0x80) ++end;
  glyph.split = end;
  return glyph;
}

// Appends what the terminal shows for a narrow character c of a cell.
void append_narrow(std::string& out, std::uint32_t c) {
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
  } else if (c >= kKatakanaBase && c <= kKatakanaBase + (kLastKatakana - kFirstKatakana)) {
    append_utf8(out, c);
  } else if (c == 0) {
    out.push_back(' ');
  } else {
    out.push_back('?');
  }
}

// The attributes of a cell, or of the pen.
struct Pen {
  bool bold = false;
  int underline = 0;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  bool strike = false;
  VTermColor fg{};
  VTermColor bg{};
};

Pen pen_of(const VTermScreenCell& cell) {
  Pen pen;
  pen.bold = cell.attrs.bold;
  pen.underline = static_cast<int>(cell.attrs.underline);
  pen.italic = cell.attrs.italic;
  pen.blink = cell.attrs.blink;
  pen.reverse = cell.attrs.reverse;
  pen.strike = cell.attrs.strike;
  pen.fg = cell.fg;
  pen.bg = cell.bg;
  return pen;
}

Pen pen_of(const VTermState* state) {
  Pen pen;
  VTermValue value{};
  auto flag = [&](VTermAttr attr) {
    value = VTermValue{};
    vterm_state_get_penattr(state, attr, &value);
    return value.boolean != 0;
  };
  pen.bold = flag(VTERM_ATTR_BOLD);
  pen.italic = flag(VTERM_ATTR_ITALIC);
  pen.blink = flag(VTERM_ATTR_BLINK);
  pen.reverse = flag(VTERM_ATTR_REVERSE);
  pen.strike = flag(VTERM_ATTR_STRIKE);
  value = VTermValue{};
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
  pen.underline = value.number;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  pen.fg = value.color;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  pen.bg = value.color;
  return pen;
}

// Appends the SGR parameters of colour c (after a ';'), nothing for the default.
void append_color(std::string& out, const VTermColor& c, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return;
  char buffer[40];
  const int base = background ? 40 : 30;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    const int index = c.indexed.idx;
    if (index < 8) {
      std::snprintf(buffer, sizeof buffer, ";%d", base + index);
    } else if (index < 16) {
      std::snprintf(buffer, sizeof buffer, ";%d", base + 60 + index - 8);
    } else {
      std::snprintf(buffer, sizeof buffer, ";%d;5;%d", base + 8, index);
    }
  } else {
    std::snprintf(buffer, sizeof buffer, ";%d;2;%d;%d;%d", base + 8, c.rgb.red, c.rgb.green,
                  c.rgb.blue);
  }
  out += buffer;
}

// Returns the SGR sequence that sets pen on a terminal in any state.
std::string sgr(const Pen& pen) {
  std::string out = "\x1b[0";
  if (pen.bold) out += ";1";
  if (pen.italic) out += ";3";
  if (pen.underline == VTERM_UNDERLINE_DOUBLE) {
    out += ";21";
  } else if (pen.underline != VTERM_UNDERLINE_OFF) {
    out += ";4";
  }
  if (pen.blink) out += ";5";
  if (pen.reverse) out += ";7";
  if (pen.strike) out += ";9";
  append_color(out, pen.fg, false);
  append_color(out, pen.bg, true);
  out += 'm';
  return out;
}

void discard_output(const char*, std::size_t, void*) {}

}  // namespace

// libvterm's calls into the model.
struct ModelCallbacks {
  static int settermprop(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) {
      static_cast<ScreenModel*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
  static const VTermScreenCallbacks kScreen;
};

const VTermScreenCallbacks ModelCallbacks::kScreen = {
    nullptr, nullptr, nullptr, &ModelCallbacks::settermprop, nullptr, nullptr, nullptr, nullptr,
};

ScreenModel::ScreenModel(int rows, int cols)
    : vt_(vterm_new(rows, cols)), screen_(vterm_obtain_screen(vt_)), rows_(rows), cols_(cols) {
  vterm_set_utf8(vt_, 1);
  // What the program asks of its terminal, the outer terminal answers.
  vterm_output_set_callback(vt_, &discard_output, nullptr);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &ModelCallbacks::kScreen, this);
  vterm_screen_reset(screen_, 1);
}

ScreenModel::~ScreenModel() {
  vterm_free(vt_);
}

void ScreenModel::feed(std::string_view bytes) {
  scratch_.clear();
  splitter_.split(bytes, [&](const yoji::sjis::Split& piece) {
    const std::uint8_t b = piece.first;
    switch (piece.piece) {
      case Piece::Single:
        scratch_.push_back(static_cast<char>(b));
        if (b == 0x1B) {
          sequence_ = 1;
        } else if (sequence_ == 1) {
          sequence_ = b == '[' ? 2 : 0;
        } else if (sequence_ == 2 && b >= 0x40 && b <= 0x7E) {
          if (b == 'J') erased_display_ = true;
          sequence_ = 0;
        }
        return;
      case Piece::Pair:
      case Piece::BrokenPair: {
        const char32_t pair =
            piece.piece == Piece::Pair ? (char32_t{b} << 8 | piece.second) : kPlaceholderPair;
        append_utf8(scratch_, kLeftHalfBase + pair);
        append_utf8(scratch_, kRightHalfBase + pair);
        break;
      }
      case Piece::Katakana:
        append_utf8(scratch_, kKatakanaBase + (b - kFirstKatakana));
        break;
      case Piece::Undefined:
      case Piece::Held:
        scratch_.push_back('?');
        break;
    }
    sequence_ = 0;
  });
  vterm_input_write(vt_, scratch_.data(), scratch_.size());
}

void ScreenModel::resize(int rows, int cols) {
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

std::string ScreenModel::repaint(Ambiguous ambiguous) const {
  std::string out = "\x1b[?25l\x1b[4l\x1b[?7h";
  std::string last;
  char move[32];
  auto attribute = [&](const VTermScreenCell& cell) {
    std::string wanted = sgr(pen_of(cell));
    if (wanted != last) {
      out += wanted;
      last = std::move(wanted);
    }
  };
  for (int row = 0; row < rows_; ++row) {
    std::snprintf(move, sizeof move, "\x1b[%d;1H", row + 1);
    out += move;
    for (int col = 0; col < cols_; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
      attribute(cell);
      const std::uint32_t c = cell.chars[0];
      if (const std::uint16_t pair = pair_of(c, kLeftHalfBase); pair != 0) {
        const PairGlyph glyph = glyph_of(pair, ambiguous);
        VTermScreenCell next{};
        if (col + 1 < cols_) vterm_screen_get_cell(screen_, VTermPos{row, col + 1}, &next);
        const bool whole = pair_of(next.chars[0], kRightHalfBase) == pair;
        if (!glyph.right().empty()) {
          out += glyph.left();  // and the right half, if it is there, in its own cell
        } else if (whole) {
          out += glyph.left();
          ++col;  // the glyph takes both cells, in the left half's attribute
        } else {
          out.push_back(' ');  // half of a glyph two cells wide shows as nothing
        }
      } else if (const std::uint16_t right = pair_of(c, kRightHalfBase); right != 0) {
        const PairGlyph glyph = glyph_of(right, ambiguous);
        out += glyph.right().empty() ? std::string_view(" ") : glyph.right();
      } else {
        append_narrow(out, c);
      }
    }
  }
  const VTermState* state = vterm_obtain_state(vt_);
  VTermPos cursor{};
  vterm_state_get_cursorpos(state, &cursor);
  std::snprintf(move, sizeof move, "\x1b[%d;%dH", cursor.row + 1, cursor.col + 1);
  out += move;
  out += sgr(pen_of(state));
  if (cursor_visible_) out += "\x1b[?25h";
  return out;
}

bool ScreenModel::blank_row(int row) const {
  for (int col = 0; col < cols_; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    if (cell.chars[0] != 0 && cell.chars[0] != ' ') return false;
  }
  return true;
}

std::string ScreenModel::farewell() const {
  std::string out(kResetAttributes);
  int last_drawn = -1;
  for (int row = rows_ - 1; row >= 0 && last_drawn < 0; --row) {
    if (!blank_row(row)) last_drawn = row;
  }
  if (last_drawn < 0 && erased_display_) {
    out += "\x1b[H\x1b[2J";
    return out;
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
  out += '\r';
  if (last_drawn >= cursor.row)
    out.append(static_cast<std::size_t>(last_drawn - cursor.row + 1), '\n');
  out += "\x1b[K";
  return out;
}

std::string size_notice(int rows, int cols, Ambiguous ambiguous) {
  constexpr std::string_view kJapanese = "この画面には 80×24 以上の端末が必要です";
  // Sixteen wide characters, two blanks, four digits and ×.
  const int japanese_width = 16 * 2 + 2 + 4 + (ambiguous == Ambiguous::Wide ? 2 : 1);
  char english[64];
  const int english_width =
      std::snprintf(english, sizeof english, "(80x24 needed, this terminal is %dx%d)", cols, rows);
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  out += kJapanese;
  out += japanese_width + 1 + english_width <= cols ? " " : "\r\n";
  out += english;
  return out;
}

}  // namespace sjis_term
