// SPDX-License-Identifier: MIT
// Fuzzes the key decoder and the line editor with arbitrary terminal bytes.
//
// The bytes are decoded twice: all at once, and one byte at a time as they
// arrive from a terminal; both must give the same keys, and every complete
// key takes at least one byte and at most the length bound, and the decoder
// never waits for more once it holds that many. A whole escape sequence or
// double-byte character at the front is one key. The keys then drive the line
// editor, which is checked against a list of the characters it holds: the line
// never exceeds its capacity and an erase always takes one whole character.
// Then the same bytes are typed into the keyboard as on a terminal, line after
// line: what its echo leaves on the screen must be the line it returns. Last,
// they are read key by key as on a terminal: each read_key gives the first
// byte of the next decoded key, and only printable characters and Return are
// echoed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"
#include "terminal/keys.hpp"
#include "terminal/line_editor.hpp"

namespace {

using yoji::DecodedKey;
using yoji::Edit;
using yoji::Key;
using yoji::KeyKind;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Returns the length of the whole escape sequence at the front of bytes, 0
// when none is there within the length bound: ESC [ or ESC O, parameter bytes
// (0x20-0x3F after ESC [, 0x30-0x3F after ESC O), a final byte 0x40-0x7E; or
// ESC [ [ and a final byte.
std::size_t whole_sequence(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != '\x1b' || (bytes[1] != '[' && bytes[1] != 'O')) return 0;
  const bool console_key = bytes[1] == '[' && bytes[2] == '[';
  const std::uint8_t low = bytes[1] == '[' ? 0x20 : 0x30;
  std::size_t i = console_key ? 3 : 2;
  for (; i < bytes.size() && i < yoji::kMaxKeyLength; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b >= 0x40 && b <= 0x7E) return i + 1;
    if (console_key || b < low || b > 0x3F) return 0;
  }
  return 0;
}

// Returns the decoding of the front of bytes after checking what every decoding promises.
DecodedKey decode_checked(std::string_view bytes, bool at_end) {
  const DecodedKey d = yoji::decode_key(bytes, at_end);
  if (bytes.empty()) {
    check(d.status == DecodedKey::Status::Incomplete, "no bytes make no key");
    return d;
  }
  if (at_end) check(d.status == DecodedKey::Status::Complete, "at the end every key is complete");
  if (d.status == DecodedKey::Status::Incomplete) {
    check(bytes.size() < yoji::kMaxKeyLength, "the decoder waits for no key beyond the bound");
    check(whole_sequence(bytes) == 0, "a whole sequence is a key at once");
    return d;
  }
  check(d.length >= 1 && d.length <= bytes.size(), "a key takes at least one byte it was given");
  check(d.length <= yoji::kMaxKeyLength, "a key takes at most the bound");
  if (const std::size_t n = whole_sequence(bytes)) {
    check(d.length == n, "a whole escape sequence is one key");
  }
  if (bytes.size() >= 2 && yoji::sjis::is_lead_byte(static_cast<std::uint8_t>(bytes[0])) &&
      yoji::sjis::is_trail_byte(static_cast<std::uint8_t>(bytes[1]))) {
    check(d.key.kind == KeyKind::DoubleByte, "a lead and a trail byte are one double-byte key");
  }
  const Key& k = d.key;
  switch (k.kind) {
    case KeyKind::Char:
      check(d.length == 1 && (k.bytes[0] == static_cast<std::uint8_t>(bytes[0])),
            "a char is its byte");
      check((k.bytes[0] >= 0x20 && k.bytes[0] < 0x7F) || (k.bytes[0] >= 0xA1 && k.bytes[0] <= 0xDF),
            "a char is printable");
      break;
    case KeyKind::DoubleByte:
      check(d.length == 2 && yoji::sjis::is_lead_byte(k.bytes[0]) &&
                yoji::sjis::is_trail_byte(k.bytes[1]),
            "a double-byte character is a lead and a trail byte");
      break;
    case KeyKind::Return:
      check(k.bytes[0] == 0x0D || k.bytes[0] == 0x0A, "Return is CR or LF");
      break;
    default:
      break;
  }
  return d;
}

// Returns the keys of bytes decoded from the whole of them; with first_bytes,
// also the first byte of each key decoded before the end of the bytes.
std::vector<Key> keys_at_once(std::string_view bytes, std::string* first_bytes = nullptr) {
  std::vector<Key> keys;
  for (;;) {
    DecodedKey d = decode_checked(bytes, false);
    if (d.status == DecodedKey::Status::Incomplete) break;
    keys.push_back(d.key);
    if (first_bytes) first_bytes->push_back(bytes[0]);
    bytes.remove_prefix(d.length);
  }
  while (!bytes.empty()) {
    DecodedKey d = decode_checked(bytes, true);
    keys.push_back(d.key);
    bytes.remove_prefix(d.length);
  }
  return keys;
}

// Returns the keys of bytes decoded as they arrive one at a time.
std::vector<Key> keys_byte_by_byte(std::string_view bytes) {
  std::vector<Key> keys;
  std::string pending;
  for (char b : bytes) {
    pending.push_back(b);
    for (;;) {
      DecodedKey d = decode_checked(pending, false);
      if (d.status == DecodedKey::Status::Incomplete) break;
      keys.push_back(d.key);
      pending.erase(0, d.length);
    }
  }
  while (!pending.empty()) {
    DecodedKey d = decode_checked(pending, true);
    keys.push_back(d.key);
    pending.erase(0, d.length);
  }
  return keys;
}

// Feeds keys to a line editor and checks it against the characters it should hold.
void check_editor(const std::vector<Key>& keys) {
  yoji::LineEditor editor;
  editor.start();
  std::vector<std::string> characters;
  std::string expected;
  for (const Key& key : keys) {
    const Edit edit = editor.feed(key);
    const std::size_t n = key.kind == KeyKind::DoubleByte ? 2 : 1;
    switch (key.kind) {
      case KeyKind::Char:
      case KeyKind::DoubleByte: {
        const std::string text(reinterpret_cast<const char*>(key.bytes), n);
        if (expected.size() + n > yoji::LineEditor::kCapacity) {
          check(edit.kind == Edit::Kind::Refused, "a character beyond the capacity is refused");
        } else {
          check(edit.kind == Edit::Kind::Inserted && edit.text == text, "a character is added");
          characters.push_back(text);
          expected += text;
        }
        break;
      }
      case KeyKind::Backspace:
      case KeyKind::Left:
        if (characters.empty()) {
          check(edit.kind == Edit::Kind::None, "erasing an empty line does nothing");
        } else {
          check(edit.kind == Edit::Kind::Erased &&
                    edit.columns == static_cast<int>(characters.back().size()),
                "an erase takes the last whole character");
          expected.resize(expected.size() - characters.back().size());
          characters.pop_back();
        }
        break;
      case KeyKind::Return:
        check(edit.kind == Edit::Kind::Ended && editor.done(), "Return ends the line");
        break;
      case KeyKind::Ignored:
        check(edit.kind == Edit::Kind::None, "an ignored key changes nothing");
        break;
    }
    check(editor.line().size() <= yoji::LineEditor::kCapacity, "the line fits its capacity");
    check(editor.line() == expected, "the line holds the characters typed and not erased");
    if (editor.done()) {
      check(editor.feed(Key{KeyKind::Char, {'1', 0}}).kind == Edit::Kind::None,
            "a key after Return changes nothing");
      editor.start();
      characters.clear();
      expected.clear();
      check(editor.line().empty() && !editor.done(), "a new line starts empty");
    }
  }
}

// Returns the bytes that an echo leaves on one screen line: printable bytes
// are added, BS blank BS takes back one column, bell, CR and LF move nothing.
std::string shown_by(std::string_view echo) {
  std::string shown;
  for (std::size_t i = 0; i < echo.size(); ++i) {
    if (echo.substr(i, 3) == "\x08 \x08") {
      check(!shown.empty(), "the echo erases only what it showed");
      shown.pop_back();
      i += 2;
    } else if (echo[i] != '\x07' && echo[i] != '\r' && echo[i] != '\n') {
      check(static_cast<std::uint8_t>(echo[i]) >= 0x20, "the echo shows no other control byte");
      shown.push_back(echo[i]);
    }
  }
  return shown;
}

// Types bytes into the keyboard as on a terminal, line after line, and
// checks each line's echo against the line.
void check_echo(std::string_view bytes) {
  yoji::StringSink sink;
  yoji::Console console(sink);
  yoji::StringSource source{std::string(bytes), true};
  yoji::Keyboard keyboard(source, console);
  try {
    for (;;) {
      const std::size_t start = sink.text.size();
      const std::string line = keyboard.read_line(0);
      console.flush();
      check(line.size() <= yoji::LineEditor::kCapacity, "a typed line fits its capacity");
      check(line.find_first_of("\r\n") == std::string::npos, "a line holds no CR or LF");
      check(shown_by(std::string_view(sink.text).substr(start)) == line,
            "the screen shows the line typed");
    }
  } catch (const yoji::EndOfInput&) {
  }
}

// Keys typed on a terminal, each after the program waits for it: none is discarded.
class TypedKeys : public yoji::InputSource {
 public:
  explicit TypedKeys(std::string_view keys) : source_(std::string(keys), true) {}
  yoji::ReadResult read_byte(int timeout_ms) override { return source_.read_byte(timeout_ms); }
  bool is_terminal() const override { return true; }
  void discard_typed_ahead() override {}

 private:
  yoji::StringSource source_;
};

// Reads bytes key by key as on a terminal and checks each key and its echo.
void check_read_key(std::string_view bytes) {
  std::string first_bytes;
  const std::vector<Key> keys = keys_at_once(bytes, &first_bytes);
  yoji::StringSink sink;
  yoji::Console console(sink);
  TypedKeys source(bytes);
  yoji::Keyboard keyboard(source, console);
  std::string expected_echo;
  std::size_t read = 0;
  try {
    for (;; ++read) {
      const std::uint8_t b = keyboard.read_key();
      check(read < first_bytes.size(), "read_key gives no key that the decoder does not");
      check(b == static_cast<std::uint8_t>(first_bytes[read]),
            "read_key gives the key's first byte");
      if (keys[read].kind == KeyKind::Char) expected_echo.push_back(static_cast<char>(b));
      if (b == 0x0D) expected_echo.push_back('\r');
    }
  } catch (const yoji::EndOfInput&) {
  }
  check(read == first_bytes.size(), "read_key gives every key");
  console.flush();
  check(sink.text == expected_echo, "only printable characters and Return are echoed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Key> keys = keys_at_once(bytes);
  check(keys == keys_byte_by_byte(bytes), "split bytes decode to the same keys");
  check_editor(keys);
  check_echo(bytes);
  check_read_key(bytes);
  return 0;
}
