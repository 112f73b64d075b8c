// SPDX-License-Identifier: MIT
#include "terminal/keyboard.hpp"

#include <string>

namespace yoji {

namespace {

// Turns source bytes into keys and edited lines. Bytes come in through next_byte; next_key gathers
// them in pending_ until decode_key finds a whole key. type_line feeds those keys to the editor
// and stores the finished line in buffer_, which read_line and read_key drain through the shared
// index taken_. With buffer_ empty, read_key takes a whole key on a terminal but a single raw byte
// from a pipe.
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
// How long the rest of an escape sequence may take to arrive from a terminal.
constexpr int kEscapeTimeoutMs = 50;

}  // namespace

ReadResult Keyboard::next_byte(int timeout_ms) {
  console_.flush();
  for (;;) {
    ReadResult r = source_.read_byte(timeout_ms);
    if (r.kind == ReadResult::Kind::End) throw EndOfInput{};
    if (r.kind != ReadResult::Kind::Byte) return r;
    const bool skip = skip_lf_ && r.byte == kLf;
    // Cleared by whatever byte arrives, so just an LF directly after the CR is dropped, not one
    // later in the input.
    skip_lf_ = false;
    last_byte_ = r.byte;
    if (!skip) return r;
  }
}

std::uint8_t Keyboard::read_key() {
  // Left-over line bytes are returned without echo, since type_line already echoed them on a
  // terminal.
  if (taken_ < buffer_.size()) {
    const auto b = static_cast<std::uint8_t>(buffer_[taken_++]);
    if (taken_ == buffer_.size()) {
      buffer_.clear();
      taken_ = 0;
    }
    return b;
  }
  if (!source_.is_terminal()) {
    const bool after_cr = last_byte_ == kCr;
    const std::uint8_t b = next_byte(-1).byte;
    return b == kLf && !after_cr ? kCr : b;
  }
  // The console's echo: a printable character as it is, Return as CR; a
  // sequence or a double-byte character is not echoed.
  const TypedKey typed = next_key();
  if (typed.key.kind == KeyKind::Char) {
    console_.write_bytes(std::string_view(reinterpret_cast<const char*>(typed.key.bytes), 1));
  } else if (typed.first == kCr) {
    console_.write_bytes("\r");
  }
  // next_key has already removed the whole key, so Left yields 0x1B here and its remaining bytes
  // never show up as keys.
  return typed.first;
}

void Keyboard::flush_keyboard() {
  buffer_.clear();
  taken_ = 0;
  pending_.clear();
  source_.discard_typed_ahead();
}

Keyboard::TypedKey Keyboard::next_key() {
  for (;;) {
    // Decoding comes before reading because pending_ may still hold bytes: ESC ESC gives one
    // ignored key of length 1 and leaves the second ESC.
    DecodedKey d = decode_key(pending_, false);
    if (d.status == DecodedKey::Status::Incomplete) {
      // The limit applies only inside a started key, so a lone Escape resolves after 50 ms while
      // an idle wait is unlimited.
      const int timeout = pending_.empty() || !source_.is_terminal() ? -1 : kEscapeTimeoutMs;
      const ReadResult r = next_byte(timeout);
      if (r.kind == ReadResult::Kind::Byte) {
        pending_.push_back(static_cast<char>(r.byte));
        continue;
      }
      d = decode_key(pending_, true);  // the rest of the key did not come in time
    }
    const TypedKey typed{d.key, static_cast<std::uint8_t>(pending_[0])};
    pending_.erase(0, d.length);
    return typed;
  }
}

void Keyboard::type_line() {
  const bool echo = source_.is_terminal();
  editor_.start();
  while (!editor_.done()) {
    const Key key = next_key().key;
    const Edit edit = editor_.feed(key);
    if (!echo) {
      // Keeps the LF of a piped CR LF from ending a second, empty line.
      if (edit.kind == Edit::Kind::Ended) skip_lf_ = key.bytes[0] == kCr;
      continue;
    }
    switch (edit.kind) {
      case Edit::Kind::Inserted:
        console_.write_bytes(edit.text);
        break;
      case Edit::Kind::Erased:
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
    // Tested after the line end, so with max 3 "abc" also consumes its CR LF, while "abcd" leaves
    // "d" and CR LF for the next call.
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

}  // namespace yoji
