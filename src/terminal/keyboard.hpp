// SPDX-License-Identifier: MIT
// The keyboard: single keys and edited lines. All keyboard input of the
// program passes through here.
//
// The input buffer holds the rest of the last typed line, ending in CR LF; it
// is shared by read_line and read_key. On a terminal the program echoes keys
// itself, and a key is what the terminal sends for one key press: an escape
// sequence or a double-byte character is one key. From a pipe or file nothing
// is echoed, every byte is a key, and an LF that no CR comes before is Return.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/console.hpp"
#include "terminal/input_source.hpp"
#include "terminal/keys.hpp"
#include "terminal/line_editor.hpp"

namespace yoji {

// Thrown when standard input ends or fails while the program waits for a key;
// the program then ends at once with exit code 0 and writes nothing more.
struct EndOfInput {};

class Keyboard {
 public:
  Keyboard(InputSource& source, Console& console) : source_(source), console_(console) {}
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Returns the next key byte: from the input buffer at once, else one key
  // waited for. On a terminal that is the first byte of a whole key, echoed
  // when it is one printable character or Return; from a pipe or file it is
  // the next byte, with a lone LF given as Return (13). Throws EndOfInput.
  std::uint8_t read_key();
  // Empties the input buffer and discards keys typed ahead on a terminal.
  void flush_keyboard();
  // Returns a text of at most max bytes (0: no limit), typing a new line into
  // the buffer first when it is empty. Throws EndOfInput.
  std::string read_line(std::size_t max);
  // Returns the bytes of the input buffer not taken yet.
  std::string_view input_buffer() const { return std::string_view(buffer_).substr(taken_); }

 private:
  // A whole key and the first of its bytes.
  struct TypedKey {
    Key key;
    std::uint8_t first;
  };

  // Returns the next byte from the source, flushing output before a wait.
  ReadResult next_byte(int timeout_ms);
  // Returns the next whole key from the source.
  TypedKey next_key();
  // Types a new line into the buffer through the line editor.
  void type_line();

  InputSource& source_;
  Console& console_;
  LineEditor editor_;
  std::string pending_;  // bytes read from the source that make no whole key yet
  std::string buffer_;
  std::size_t taken_ = 0;
  bool skip_lf_ = false;        // a line ended at CR: an LF right after it belongs to it
  std::uint8_t last_byte_ = 0;  // the last byte read from the source
};

}  // namespace yoji
