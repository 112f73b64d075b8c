// SPDX-License-Identifier: MIT
// Keys for the program on Windows. From a console, key events become the
// program's bytes as a terminal sends them on Linux: characters through the
// codec (UTF-16 to Shift-JIS), Return as CR, Backspace as 0x08 or 0x7F, ← as
// ESC [ D, and Ctrl-C ends the input at once. Any other standard input (a
// pipe, a file) is read as bytes, as in pipe mode on Linux.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "front_ends/windows/console_api.hpp"
#include "terminal/input_source.hpp"

namespace yoji::windows {

// Ctrl-C as the console gives it with processed input off.
inline constexpr char kCtrlC = 0x03;

// Returns the milliseconds from now until deadline; 0 once it has passed.
int milliseconds_until(std::chrono::steady_clock::time_point deadline);

// Appends the program's bytes for one console key event to out: nothing for
// a key released or a key with no character (but ←), nor for a character
// that Shift-JIS does not have.
void append_key_bytes(const KeyEvent& event, std::string& out);

class ConsoleInput : public InputSource {
 public:
  ConsoleInput(ConsoleApi& api, bool console) : api_(api), console_(console) {}

  // Returns the next key byte; End at the end of input, on an error, and
  // from Ctrl-C on, which also drops the keys before it. From a pipe or a
  // file it waits with no timeout (the keyboard asks for none there).
  ReadResult read_byte(int timeout_ms) override;
  bool is_terminal() const override { return console_; }
  // Drops the keys typed ahead; a Ctrl-C among them still ends the input.
  void discard_typed_ahead() override;

  // Waits at most timeout_ms (-1: no limit) for key events and adds their
  // bytes to the keys held; returns what the wait gave. A console only.
  WaitResult read_events(int timeout_ms);
  // Returns the key bytes read and not yet taken, for the caller to take from.
  std::string& held();

 private:
  // Fills held_ from input that is not a console; returns false at its end.
  bool read_file();

  ConsoleApi& api_;
  bool console_;
  bool broken_ = false;  // Ctrl-C came: the input has ended
  std::string held_;
  std::size_t next_ = 0;
  std::vector<KeyEvent> events_;
};

}  // namespace yoji::windows
