// SPDX-License-Identifier: MIT
// The console's modes for the length of the program: saved at start, set to
// what the program needs, and put back on every way out (the normal end,
// Ctrl-C, the control events of Ctrl-Break, closing the window, logoff and
// shutdown, a write error).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "front_ends/windows/console_api.hpp"

namespace yoji::windows {

// The console's modes and code pages as the program found them.
struct ConsoleState {
  std::optional<std::uint32_t> input_mode;   // nullopt: input is not a console
  std::optional<std::uint32_t> output_mode;  // nullopt: output is not a console
  std::uint32_t input_code_page = 0;
  std::uint32_t output_code_page = 0;
  friend bool operator==(const ConsoleState&, const ConsoleState&) = default;
};

// Returns the input mode the program reads keys in, from the mode found:
// keys one at a time without the console's echo, Ctrl-C as a key, and ← as
// ESC [ D.
constexpr std::uint32_t program_input_mode(std::uint32_t found) {
  return (found & ~(kLineInput | kEchoInput | kProcessedInput)) | kVirtualTerminalInput;
}
// Returns the output mode the program writes in: control sequences interpreted.
constexpr std::uint32_t program_output_mode(std::uint32_t found) {
  return found | kProcessedOutput | kVirtualTerminalProcessing;
}

inline constexpr std::uint32_t kCodePageCp932 = 932;
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

// Returns the message that the console lacks virtual-terminal processing, in
// the bytes of code_page: Japanese and English in CP932 or UTF-8, English
// alone in any other.
std::string_view needs_virtual_terminal_message(std::uint32_t code_page);

class ConsoleSession {
 public:
  // Saves the console's state and sets the program's modes on the streams
  // that are a console; where the output refuses virtual-terminal
  // processing, puts the state back, says that Windows 10 version 1809 or
  // later is needed and ends the process with 1.
  explicit ConsoleSession(ConsoleApi& api);
  ~ConsoleSession() { restore(); }
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  bool input_is_console() const { return saved_.input_mode.has_value(); }
  bool output_is_console() const { return saved_.output_mode.has_value(); }
  const ConsoleState& saved() const { return saved_; }

  // Puts the saved state back the first time; later calls do nothing. Safe
  // from the thread of a console control handler.
  void restore();
  // Restores, then ends the process with code at once.
  [[noreturn]] void end(int code);

 private:
  ConsoleApi& api_;
  ConsoleState saved_;
  std::mutex restoring_;
  bool restored_ = false;
};

// Returns the console state as the api finds it now.
ConsoleState read_console_state(ConsoleApi& api);

}  // namespace yoji::windows
