// SPDX-License-Identifier: MIT
#include "terminal/console.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "codec/sjis.hpp"

namespace yoji {

namespace {

constexpr char kEsc = 0x1B;

// The modes that the four fixed sequences set, each to its usual default.
// Arrays, not views: a view is a pointer, which the loader would relocate.
constexpr char kCursorVisible[] = "?25h";  // DECTCEM: the cursor shown
constexpr char kInsertModeOff[] = "4l";    // IRM reset: replace mode
constexpr char kAutowrapOn[] = "?7h";      // DECAWM: lines wrap at the margin

// Frame pieces. The line pieces are codes of the console's extended
// character set that CP932 does not define, so they are written as bytes.
constexpr std::string_view kFrameCorner = sj<u8"☆">;
constexpr std::string_view kFrameHorizontal = "\x86\xA3";  // horizontal line piece 0x86A3
constexpr std::string_view kFrameVertical = "\x86\xA5";    // vertical line piece 0x86A5

// Returns the end of "%.8f" of value written to text, which the C library's
// printer would write: value times 10^8 rounded to an integer, halves to even.
// Assumes |value| * 10^8 below 2^64.
char* write_fixed_8(double value, char* text) {
  __extension__ using Wide = unsigned __int128;
  constexpr std::uint64_t kFivePowEight = 390625;  // 10^8 = 5^8 * 2^8
  constexpr std::uint64_t kTenPowEight = 100000000;
  // |value| = mantissa * 2^binary_exponent, from the bits (no call to the maths library).
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);  // std::bit_cast, which the web build's library lacks
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction_bits = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t mantissa =
      biased == 0 ? fraction_bits : fraction_bits | std::uint64_t{1} << 52;
  const int binary_exponent = biased == 0 ? -1074 : biased - 1075;
  // |value| * 10^8 = mantissa * 5^8 * 2^(binary_exponent + 8), all exact.
  const Wide scaled = static_cast<Wide>(mantissa) * kFivePowEight;
  const int shift = binary_exponent + 8;
  std::uint64_t units = 0;
  if (shift >= 0) {
    units = static_cast<std::uint64_t>(scaled << shift);
  } else if (shift > -100) {  // below that, scaled (< 2^72) is under half a unit
    const int s = -shift;
    Wide whole = scaled >> s;
    const Wide rest = scaled - (whole << s);
    const Wide half = Wide{1} << (s - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    units = static_cast<std::uint64_t>(whole);
  }
  if (std::signbit(value)) *text++ = '-';
  text = std::to_chars(text, text + 20, units / kTenPowEight).ptr;
  *text++ = '.';
  std::uint64_t decimals = units % kTenPowEight;
  for (int i = 7; i >= 0; --i) {
    text[i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return text + 8;
}

// Returns the end of format_decimal's text of value written to text (32 bytes).
char* write_decimal(double value, char* text) {
  constexpr std::string_view kNotFinite = "**********";
  if (!std::isfinite(value)) return std::copy(kNotFinite.begin(), kNotFinite.end(), text);
  if (value == 0) return std::copy_n("0.0", 3, text);
  if (std::fabs(value) * 1e8 < 18446744073709551616.0) {  // 2^64
    char* end = write_fixed_8(value, text);
    while (end[-1] == '0') --end;
    if (end[-1] == '.') *end++ = '0';
    const std::string_view s(text, static_cast<std::size_t>(end - text));
    if (s != "0.0" && s != "-0.0") return end;
  }
  const int n = std::snprintf(text, 32, "%.7e", value);
  return text + n;
}

}  // namespace

std::string format_decimal(double value) {
  char text[32];
  return std::string(text, write_decimal(value, text));
}

void Console::put_char(int code) {
  if (code > 0xFF) buffer_.push_back(static_cast<char>((code >> 8) & 0xFF));
  buffer_.push_back(static_cast<char>(code & 0xFF));
}

void Console::write_integer(long long value) {
  char text[24];
  auto result = std::to_chars(text, text + sizeof text, value);
  buffer_.append(text, result.ptr);
}

void Console::write_item(const Item& item) {
  if (auto text = std::get_if<std::string_view>(&item)) {
    buffer_.append(*text);
  } else if (auto integer = std::get_if<long long>(&item)) {
    write_integer(*integer);
  } else if (auto decimal = std::get_if<double>(&item)) {
    char digits[32];
    buffer_.append(digits, write_decimal(*decimal, digits));
  } else {
    buffer_.append(std::get<Symbol>(item).name);
  }
}

void Console::write_spaces(int n) {
  if (n > 0) buffer_.append(static_cast<std::size_t>(n), ' ');
}

void Console::csi() {
  put_char(kEsc);
  buffer_.push_back('[');
}

void Console::move_cursor(int row, int column) {
  csi();
  if (row != 0 || column != 0) {
    write_integer(row);
    buffer_.push_back(';');
    write_integer(column);
  }
  buffer_.push_back('H');
}

void Console::cursor_down(int n) {
  csi();
  if (n != 1) write_integer(n);
  buffer_.push_back('B');
}

void Console::cursor_left(int n) {
  csi();
  if (n != 1) write_integer(n);
  buffer_.push_back('D');
}

void Console::clear_screen() {
  csi();
  buffer_.append("2J");
}

void Console::set_attributes(const Attribute& attribute) {
  csi();
  bool first = true;
  for (int value : attribute.parameters()) {
    if (!first) buffer_.push_back(';');
    write_integer(value);
    first = false;
  }
  buffer_.push_back('m');
}

void Console::beep() {
  put_char(7);
}

void Console::send_mode(std::string_view mode) {
  csi();
  buffer_.append(mode);
}

void Console::after_entry_sequence() {
  send_mode(kInsertModeOff);
}

void Console::before_entry_sequence() {
  send_mode(kCursorVisible);
}

void Console::startup_sequence() {
  send_mode(kAutowrapOn);
}

void Console::closing_sequence() {
  send_mode(kCursorVisible);
}

void Console::write_bytes(std::string_view bytes) {
  buffer_.append(bytes);
}

void Console::show_at(const Attribute& attribute, Position position, const Item& content) {
  show_at(attribute, position, std::span<const Item>(&content, 1));
}

void Console::show_at(const Attribute& attribute, Position position,
                      std::initializer_list<Item> content) {
  show_at(attribute, position, std::span<const Item>(content.begin(), content.size()));
}

void Console::show_at(const Attribute& attribute, Position position,
                      std::span<const Item> content) {
  set_attributes(attribute);
  move_cursor(position.row, position.column);
  for (const Item& item : content) write_item(item);
}

void Console::show_lines(std::span<const TableLine> lines, const char* texts) {
  for (const TableLine& line : lines)
    show_at(line.attribute, line.position, std::string_view(texts + line.offset, line.size));
}

void Console::draw_star_frame(const Attribute& attribute, Position position, int rows, int cells) {
  if (rows < 3 || cells < 3) return;
  const int h = cells - 2;
  const int v = rows - 2;
  auto side = [&] {
    buffer_.append(kFrameCorner);
    for (int i = 0; i < h; ++i) buffer_.append(kFrameHorizontal);
    buffer_.append(kFrameCorner);
  };
  auto vertical = [&] {
    for (int i = 0; i < v; ++i) {
      buffer_.append(kFrameVertical);
      cursor_down(1);
      cursor_left(2);
    }
  };
  set_attributes(attribute);
  move_cursor(position.row, position.column);
  side();
  cursor_down(1);
  cursor_left(2);
  vertical();
  move_cursor(position.row + 1, position.column);
  vertical();
  side();
}

void Console::blank_area(Position position, int lines, int cells) {
  set_attributes(0);
  for (int i = 0; i < lines; ++i) {
    move_cursor(position.row + i, position.column);
    write_spaces(2 * cells);
  }
}

void Console::flush() {
  if (buffer_.empty()) return;
  sink_.write(buffer_);
  buffer_.clear();
}

}  // namespace yoji
