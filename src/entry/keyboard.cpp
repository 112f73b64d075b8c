/*
 * Turns the bytes of a terminal or a redirected input into single keys, edited lines and checked
 * numbers. Bytes come in through next_byte; next_key collects them in pending_ until they form a
 * key, and type_line feeds the keys to the editor. The finished line goes into buffer_ with CR LF,
 * and both read_line and read_key take from there before they ask for new input, with taken_
 * marking how far they have come. The ask methods repeat read_field and a parser until the value
 * is in range. The end of the input leaves all of them as an EndOfInput exception.
 */
#include "entry/keyboard.hpp"

#include <charconv>
#include <string>

namespace yoji {

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
// How long the rest of an escape sequence may take to arrive from a terminal.
constexpr int kEscapeTimeoutMs = 50;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank_or_control(char c) { return static_cast<std::uint8_t>(c) <= 0x20; }

}  // namespace

std::optional<long long> parse_integer_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank_or_control(text[i])) ++i;
  if (i == text.size()) return std::nullopt;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
    while (i < text.size() && is_blank_or_control(text[i])) ++i;
  }
  const std::size_t digits = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == digits) return std::nullopt;
  // Blanks may follow the digits but nothing else may: "12 " is 12, "12a" is refused.
  for (std::size_t k = i; k < text.size(); ++k) {
    if (!is_blank_or_control(text[k])) return std::nullopt;
  }
  std::string number = negative ? "-" : "";
  number.append(text.substr(digits, i - digits));
  long long value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_decimal_text(std::string_view text) {
  if (text.empty() || text.size() > 25) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string whole, fraction;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      (point ? fraction : whole).push_back(text[i]);
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  int exponent = 0;
  if (i < text.size() && text[i] == '%') {
    exponent = -2;
  } else if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // The exponent stops growing above 99, which avoids an overflow and still lets the check
      // below refuse it.
      if (exponent <= 99) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent > 99) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  // The decimal read, as one text, so that the conversion rounds once.
  std::string number = negative ? "-" : "";
  number += whole.empty() ? "0" : whole;
  // The added 0 puts a digit after the point even without a fraction: "12%" becomes "12.0e-2" and
  // "92.5" becomes "92.50e0", with the value unchanged.
  number += "." + fraction + "0e" + std::to_string(exponent);
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

ReadResult Keyboard::next_byte(int timeout_ms) {
  // Output still held back, such as a prompt or an echo, must be visible before the program waits
  // for a key.
  console_.flush();
  for (;;) {
    ReadResult r = source_.read_byte(timeout_ms);
    if (r.kind == ReadResult::Kind::End) throw EndOfInput{};
    // After a CR that ended a redirected line, an LF is the second half of the same line end and
    // is dropped; otherwise it would count as an empty line. Another byte just clears the flag,
    // and a timeout leaves it set.
    if (r.kind == ReadResult::Kind::Byte && skip_lf_) {
      skip_lf_ = false;
      if (r.byte == kLf) continue;
    }
    return r;
  }
}

std::uint8_t Keyboard::read_key() {
  // What read_line left of a typed line is handed out first, byte by byte and without an echo, as
  // it was echoed while typed.
  if (taken_ < buffer_.size()) {
    const auto b = static_cast<std::uint8_t>(buffer_[taken_++]);
    if (taken_ == buffer_.size()) {
      buffer_.clear();
      taken_ = 0;
    }
    return b;
  }
  // The kind is not checked, so a source must not answer a timeout of -1 with Timeout.
  const std::uint8_t b = next_byte(-1).byte;
  if (source_.is_terminal()) {
    // The console's echo: printable bytes as they are, Return as CR.
    if (b == kCr) {
      console_.write_bytes("\r");
    } else if (b >= 0x20 && b != 0x7F) {
      console_.write_bytes(std::string_view(reinterpret_cast<const char*>(&b), 1));
    }
  }
  return b;
}

// Empties the three places where typed input can wait: the finished line, the bytes of an
// unfinished key and the source. skip_lf_ is kept, so the LF of a line already read is still
// dropped.
void Keyboard::flush_keyboard() {
  buffer_.clear();
  taken_ = 0;
  pending_.clear();
  source_.discard_typed_ahead();
}

Key Keyboard::next_key() {
  for (;;) {
    DecodedKey d = decode_key(pending_, false);
    if (d.status == DecodedKey::Status::Complete) {
      pending_.erase(0, d.length);
      return d.key;
    }
    // A time limit applies just to a key already begun at a terminal, where a pause tells a lone
    // Esc from the start of a sequence. With nothing pending, or with redirected input, the wait
    // has no limit.
    const int timeout = pending_.empty() || !source_.is_terminal() ? -1 : kEscapeTimeoutMs;
    ReadResult r = next_byte(timeout);
    if (r.kind == ReadResult::Kind::Timeout) {
      d = decode_key(pending_, true);
      // Only the decoded bytes go; the rest stay for the next call.
      pending_.erase(0, d.length);
      return d.key;
    }
    pending_.push_back(static_cast<char>(r.byte));
  }
}

void Keyboard::type_line() {
  const bool echo = source_.is_terminal();
  editor_.start();
  while (!editor_.done()) {
    const Key key = next_key();
    const Edit edit = editor_.feed(key);
    if (!echo) {
      // Key bytes are looked at here because CR and LF can both end a line, and just after CR may
      // an LF follow that belongs to it.
      if (edit.kind == Edit::Kind::Ended) skip_lf_ = key.bytes[0] == kCr;
      continue;
    }
    switch (edit.kind) {
      case Edit::Kind::Inserted:
        console_.write_bytes(edit.text);
        break;
      case Edit::Kind::Erased:
        // Each column is stepped back over, blanked and stepped back over again, so a character
        // two columns wide takes two rounds.
        for (int i = 0; i < edit.columns; ++i) console_.write_bytes("\x08 \x08");
        break;
      case Edit::Kind::Refused:
        console_.beep();
        break;
      case Edit::Kind::Ended:
        console_.write_bytes("\r");
        break;
      case Edit::Kind::None:
        break;
    }
  }
  buffer_.assign(editor_.line());
  // The line end is stored too, so even an empty line leaves something for read_line to take.
  buffer_.append("\r\n");
  taken_ = 0;
  console_.write_bytes("\n");
}

std::string Keyboard::read_line(std::size_t max) {
  if (taken_ >= buffer_.size()) type_line();
  std::string text;
  while (taken_ < buffer_.size()) {
    const char c = buffer_[taken_];
    if (c == '\r') {
      ++taken_;
      if (taken_ < buffer_.size() && buffer_[taken_] == '\n') ++taken_;
      break;
    }
    if (c == '\n') {
      ++taken_;
      break;
    }
    // Tested after the line end, so a line of exactly max characters also loses its CR LF. With
    // max 6, "117.50" is taken whole, while "117.500" returns "117.50" and leaves "0" and the line
    // end for the next read. A max of 0 sets no limit.
    if (max > 0 && text.size() >= max) break;
    text.push_back(c);
    ++taken_;
  }
  if (taken_ >= buffer_.size()) {
    buffer_.clear();
    taken_ = 0;
  }
  return text;
}

std::string Keyboard::read_field(Position position, int width) {
  console_.move_cursor(position.row, position.column);
  console_.write_spaces(width);
  console_.move_cursor(position.row, position.column);
  console_.beep();
  // Also drops the rest of an over-long earlier answer, which read_line would otherwise return as
  // the new one.
  flush_keyboard();
  console_.before_entry_sequence();
  std::string text = read_line(static_cast<std::size_t>(width) + 1);
  console_.after_entry_sequence();
  return text;
}

long long Keyboard::ask_integer(Position position, int width, long long minimum, long long maximum) {
  for (;;) {
    const auto value = parse_integer_text(read_field(position, width));
    if (value && *value >= minimum && *value <= maximum) return *value;
  }
}

double Keyboard::ask_decimal(Position position, int width, double minimum, double maximum) {
  for (;;) {
    const auto value = parse_decimal_text(read_field(position, width));
    if (value && *value >= minimum && *value <= maximum) return *value;
  }
}

}  // namespace yoji
