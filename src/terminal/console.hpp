// SPDX-License-Identifier: MIT
// The console output layer: every byte the program shows goes through here.
//
// Operations append to one buffer; flush() hands the whole buffer to the
// output sink in one write. The keyboard flushes before every wait, and the
// program flushes before it ends, so nothing drawn is held back while the
// program waits and a screen reaches the terminal in one write.
//
// Control sequences the program sends (ESC = 0x1B):
//   ESC [ row ; col H   move_cursor          ESC [ H      move_cursor(0, 0)
//   ESC [ n B / ESC [ B cursor_down          ESC [ n D / ESC [ D   cursor_left
//   ESC [ 2 J           clear_screen         ESC [ a ; b m         set_attributes
//   0x07                beep
//   ESC [ ? 25 h        cursor visible: before_entry_sequence, closing_sequence
//   ESC [ 4 l           insert mode off (replace mode): after_entry_sequence
//   ESC [ ? 7 h         autowrap on: startup_sequence
//   0x08 0x20 0x08      the line editor's erase of one column (keyboard echo)
// The four fixed sequences only set states to their usual defaults, so the
// terminal is left in a sound state if the program ends right after any of
// them (nothing is written after a break): the cursor is never hidden.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "terminal/output_sink.hpp"

namespace yoji {

// A screen position, sent to the console unchanged; row 1 is the top line.
struct Position {
  std::int16_t row;
  std::int16_t column;
};

// One select-graphic-rendition parameter or a short list of them.
class Attribute {
 public:
  static constexpr std::size_t kMaxParameters = 4;
  constexpr Attribute(int value)
      : values_{value}, count_(1) {}  // NOLINT: an integer is an attribute
  constexpr Attribute(std::initializer_list<int> values) {
    for (int v : values) {
      if (count_ < kMaxParameters) values_[count_++] = v;
    }
  }
  constexpr std::span<const int> parameters() const { return {values_.data(), count_}; }
  friend constexpr bool operator==(const Attribute& a, const Attribute& b) {
    if (a.count_ != b.count_) return false;
    for (std::size_t i = 0; i < a.count_; ++i)
      if (a.values_[i] != b.values_[i]) return false;
    return true;
  }

 private:
  std::array<int, kMaxParameters> values_{};
  std::size_t count_ = 0;
};

// A fixed named value of the program, written as the text of its name.
struct Symbol {
  std::string_view name;
};

// What write_item writes: a text, an integer, a decimal number or a symbol.
using Item = std::variant<std::string_view, long long, double, Symbol>;

// One line of a screen table, drawn by show_at.
struct ScreenLine {
  Attribute attribute;
  Position position;
  std::string_view text;
};

// One line of a ScreenTable: its text is bytes [offset, offset + size) of the table's texts.
struct TableLine {
  Attribute attribute = 0;
  Position position{};
  std::uint16_t offset = 0;
  std::uint16_t size = 0;
};

// A screen table that holds its texts itself, one after the other, and so no
// pointer: nothing of it is relocated at start, and it stays in read-only data.
template <std::size_t Lines, std::size_t Bytes>
struct ScreenTable {
  std::array<TableLine, Lines> lines{};
  std::array<char, Bytes> texts{};
};

// Returns the ScreenTable of the lines of array Lines, in their order; at
// compile time, so that Lines itself is left out of the program.
template <const auto& Lines>
consteval auto screen_table() {
  constexpr std::size_t bytes = [] {
    std::size_t n = 0;
    for (const ScreenLine& line : Lines) n += line.text.size();
    return n;
  }();
  ScreenTable<std::size(Lines), bytes> table;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < std::size(Lines); ++i) {
    const ScreenLine& line = Lines[i];
    table.lines[i] = {line.attribute, line.position, static_cast<std::uint16_t>(offset),
                      static_cast<std::uint16_t>(line.text.size())};
    for (char c : line.text) table.texts[offset++] = c;
  }
  return table;
}

// A text held in place, at most Capacity bytes, for tables of constants that
// are to hold no pointer.
template <std::size_t Capacity>
class FixedText {
 public:
  // Fails to compile, in a constant, past Capacity bytes.
  constexpr FixedText(std::string_view text)  // NOLINT: a text is a fixed text
  {
    for (char c : text) bytes_.at(size_++) = c;
  }
  constexpr std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t size_ = 0;
};

// Returns the decimal-number text: "0.0", up to 8 decimals without trailing
// zeros, exponent notation outside that range, "**********" when not finite.
std::string format_decimal(double value);

class Console {
 public:
  // The buffer holds the largest screen from the start: one allocation, one
  // page of the heap first written.
  explicit Console(OutputSink& sink) : sink_(sink) { buffer_.reserve(kScreenBytes); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Primitive operations.
  void put_char(int code);
  void write_item(const Item& item);
  void write_spaces(int n);
  void move_cursor(int row, int column);
  void cursor_down(int n);
  void cursor_left(int n);
  void clear_screen();
  void set_attributes(const Attribute& attribute);
  void beep();
  void after_entry_sequence();
  void before_entry_sequence();
  void startup_sequence();
  void closing_sequence();

  // Writes raw bytes at the cursor (the keyboard's echo).
  void write_bytes(std::string_view bytes);

  // Composite operations.
  void show_at(const Attribute& attribute, Position position, const Item& content);
  void show_at(const Attribute& attribute, Position position, std::initializer_list<Item> content);
  void show_at(const Attribute& attribute, Position position, std::span<const Item> content);
  // Draws each line of a screen table with show_at, in table order.
  template <std::size_t Lines, std::size_t Bytes>
  void show_lines(const ScreenTable<Lines, Bytes>& table) {
    show_lines(table.lines, table.texts.data());
  }
  // The same for lines whose texts are in texts.
  void show_lines(std::span<const TableLine> lines, const char* texts);
  // Draws a frame of ☆ corners and line pieces; nothing below 3 rows or 3 cells.
  void draw_star_frame(const Attribute& attribute, Position position, int rows, int cells);
  void blank_area(Position position, int lines, int cells);

  // Hands everything written so far to the sink in one write.
  void flush();
  // Returns the bytes written and not yet flushed.
  std::string_view pending() const { return buffer_; }

 private:
  void write_integer(long long value);
  // Writes ESC "[", the start of every control sequence.
  void csi();
  // Writes the control sequence that sets one mode (its parameters and final byte).
  void send_mode(std::string_view mode);

  static constexpr std::size_t kScreenBytes = 4096;

  OutputSink& sink_;
  std::string buffer_;
};

}  // namespace yoji
