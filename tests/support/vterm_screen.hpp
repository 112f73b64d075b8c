// SPDX-License-Identifier: MIT
// A UTF-8 terminal screen for tests: libvterm fed with bytes, read back as a
// person sees it. Ambiguous-width characters take one cell (libvterm's own
// widths); double-width characters two. Rows and columns count from 1.
//
// text() gives the whole screen as lines of text; attribute_map() gives the
// attributes of every cell as a map of symbols (tests/screens/README.md).
#pragma once

#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "codec/utf8.hpp"

namespace yoji::test {

// What a cell's character looks like, as far as the program can set it.
struct CellStyle {
  int foreground = -1;  // colour index 0-255; -1 the default colour
  int background = -1;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  bool strike = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
  friend auto operator<=>(const CellStyle&, const CellStyle&) = default;
};

// Returns the colour index of c, or -1 for a default colour.
inline int colour_index(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return 256;  // a direct colour; the program never sets one
}

// Returns a short description of style, as in the legend of an attribute map.
inline std::string describe(const CellStyle& style) {
  static constexpr const char* kNames[] = {"black", "red",     "green", "yellow",
                                           "blue",  "magenta", "cyan",  "white"};
  const auto colour = [](int index) -> std::string {
    if (index < 0) return "default";
    if (index < 8) return kNames[index];
    if (index < 16) return std::string("bright ") + kNames[index - 8];
    return "colour " + std::to_string(index);
  };
  std::string s = colour(style.foreground);
  if (style.background >= 0) s += " on " + colour(style.background);
  if (style.bold) s += " bold";
  if (style.italic) s += " italic";
  if (style.underline) s += " underline";
  if (style.blink) s += " blink";
  if (style.reverse) s += " reverse";
  if (style.strike) s += " strike";
  return s;
}

class VtermScreen {
 public:
  // A blank screen of rows x cols that takes UTF-8.
  explicit VtermScreen(int rows = 24, int cols = 80) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.bell = [](void* self) {
      ++static_cast<VtermScreen*>(self)->bells_;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(
        vt_,
        [](const char* s, std::size_t len, void* self) {
          auto& answer = static_cast<VtermScreen*>(self)->answer_;
          if (answer) answer(std::string_view(s, len));
        },
        this);
  }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;
  ~VtermScreen() { vterm_free(vt_); }

  // Sets where the terminal's own answers (cursor-position reports) go.
  void on_answer(std::function<void(std::string_view)> answer) { answer_ = std::move(answer); }

  // Shows UTF-8 bytes with their control sequences. libvterm 0.1 loses a
  // character split between two writes in some states, so the bytes of an
  // unfinished character wait for the rest.
  void feed(std::string_view bytes) {
    held_.append(bytes);
    const std::size_t whole = complete_utf8_end(held_);
    vterm_input_write(vt_, held_.data(), whole);
    held_.erase(0, whole);
  }

  // Changes the size of the screen, as a window resized.
  void resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Returns how often the bell has sounded.
  int bells() const { return bells_; }

  // Returns the text shown in cells columns from (row, col): a blank for an
  // empty cell, a double-width character once for its two cells.
  std::string text_at(int row, int col, int cells) const {
    std::string text;
    for (int c = col; c < col + cells && c <= cols_; ++c) {
      const VTermScreenCell cell = cell_at(row, c);
      if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // second half of a wide one
      if (cell.chars[0] == 0) {
        text.push_back(' ');
        continue;
      }
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        text += sjis::utf8(cell.chars[i]);
    }
    return text;
  }
  std::string row_text(int row) const { return text_at(row, 1, cols_); }

  // Returns true when some row shows text.
  bool shows(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r) {
      if (row_text(r).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Returns every row as a line of text without trailing blanks, each ending in "\n".
  std::string text() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) {
      std::string line = row_text(r);
      line.erase(line.find_last_not_of(' ') + 1);
      all += line + "\n";
    }
    return all;
  }

  // Returns the cursor as (row, column).
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }

  // Returns the style of the character in cell (row, col); for the second
  // cell of a double-width character, that of the character.
  CellStyle style_at(int row, int col) const {
    const VTermScreenCell cell = cell_at(row, col);
    if (cell.chars[0] == static_cast<std::uint32_t>(-1) && col > 1) return style_at(row, col - 1);
    return style_of(cell);
  }

  // Returns the style that the next character written gets.
  CellStyle pen() const {
    VTermState* state = vterm_obtain_state(vt_);
    const auto get = [&](VTermAttr attr) {
      VTermValue v{};
      vterm_state_get_penattr(state, attr, &v);
      return v;
    };
    CellStyle s;
    s.foreground = colour_index(get(VTERM_ATTR_FOREGROUND).color);
    s.background = colour_index(get(VTERM_ATTR_BACKGROUND).color);
    s.bold = get(VTERM_ATTR_BOLD).boolean != 0;
    s.underline = get(VTERM_ATTR_UNDERLINE).number != 0;
    s.italic = get(VTERM_ATTR_ITALIC).boolean != 0;
    s.blink = get(VTERM_ATTR_BLINK).boolean != 0;
    s.reverse = get(VTERM_ATTR_REVERSE).boolean != 0;
    s.strike = get(VTERM_ATTR_STRIKE).boolean != 0;
    return s;
  }

  // Returns true when the cell shows nothing but its background: no
  // character or a blank, without reverse video or underline.
  bool looks_empty(int row, int col) const {
    const VTermScreenCell cell = cell_at(row, col);
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return looks_empty(row, col - 1);
    const bool blank = cell.chars[0] == 0 || (cell.chars[0] == ' ' && cell.chars[1] == 0);
    return blank && !cell.attrs.reverse && !cell.attrs.underline && colour_index(cell.bg) < 0;
  }

  // Returns the attribute map: a line "cursor ROW COL pen SYMBOL", the legend
  // "SYMBOL: description" of every symbol used, a column ruler, then one line
  // per row with a symbol per cell (a blank where the cell looks empty),
  // without trailing blanks. Default colours are "d", the colours 0-7
  // "krgybmcw", uppercase when blinking; other styles take "#%&@*+=~^$" in
  // order of first use.
  std::string attribute_map() const {
    std::map<CellStyle, char> symbols;
    std::string others = "#%&@*+=~^$";
    const auto symbol = [&](const CellStyle& s) {
      if (const auto it = symbols.find(s); it != symbols.end()) return it->second;
      CellStyle plain;
      plain.foreground = s.foreground;
      plain.blink = s.blink;
      char c = '?';
      if (s == plain && s.foreground < 8) {
        c = s.foreground < 0 ? 'd' : "krgybmcw"[s.foreground];
        if (s.blink) c = static_cast<char>(c - 'a' + 'A');
      } else if (!others.empty()) {
        c = others.front();
        others.erase(0, 1);
      }
      symbols.emplace(s, c);
      return c;
    };
    std::string map;
    for (int r = 1; r <= rows_; ++r) {
      std::string line;
      for (int c = 1; c <= cols_; ++c) line += looks_empty(r, c) ? ' ' : symbol(style_at(r, c));
      line.erase(line.find_last_not_of(' ') + 1);
      map += line + "\n";
    }
    const char pen_symbol = symbol(pen());
    std::string head = "cursor " + std::to_string(cursor().first) + " " +
                       std::to_string(cursor().second) + " pen " + pen_symbol + "\n";
    std::map<char, std::string> legend;
    for (const auto& [style, c] : symbols) legend[c] = describe(style);
    for (const auto& [c, text] : legend) head += std::string(1, c) + ": " + text + "\n";
    std::string ruler;
    for (int c = 1; c <= cols_; ++c)
      ruler += c % 10 == 0 ? static_cast<char>('0' + c / 10 % 10) : '.';
    return head + ruler + "\n" + map;
  }

 private:
  VTermScreenCell cell_at(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }

  // Returns where the last complete UTF-8 character of bytes ends.
  static std::size_t complete_utf8_end(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
      const auto b = static_cast<std::uint8_t>(bytes[bytes.size() - back]);
      if ((b & 0xC0) == 0x80) continue;  // a continuation byte
      const std::size_t length = b >= 0xF0 ? 4u : b >= 0xE0 ? 3u : b >= 0xC0 ? 2u : 1u;
      return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
  }

  static CellStyle style_of(const VTermScreenCell& cell) {
    CellStyle s;
    s.foreground = colour_index(cell.fg);
    s.background = colour_index(cell.bg);
    s.bold = cell.attrs.bold != 0;
    s.underline = cell.attrs.underline != 0;
    s.italic = cell.attrs.italic != 0;
    s.blink = cell.attrs.blink != 0;
    s.reverse = cell.attrs.reverse != 0;
    s.strike = cell.attrs.strike != 0;
    return s;
  }

  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::function<void(std::string_view)> answer_;
  int bells_ = 0;
  std::string held_;  // the bytes of a character not complete yet
};

}  // namespace yoji::test
