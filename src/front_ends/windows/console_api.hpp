// SPDX-License-Identifier: MIT
// The calls to the Windows console that the front end makes, behind a small
// interface: Win32Console makes them for real, the tests' fake console keeps
// what they did. Modes, key codes and events follow the Win32 console API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace yoji::windows {

enum class Stream { Input, Output };

// Console mode bits, with the values of the Windows headers.
inline constexpr std::uint32_t kProcessedInput = 0x0001;        // ENABLE_PROCESSED_INPUT
inline constexpr std::uint32_t kLineInput = 0x0002;             // ENABLE_LINE_INPUT
inline constexpr std::uint32_t kEchoInput = 0x0004;             // ENABLE_ECHO_INPUT
inline constexpr std::uint32_t kVirtualTerminalInput = 0x0200;  // ENABLE_VIRTUAL_TERMINAL_INPUT
inline constexpr std::uint32_t kProcessedOutput = 0x0001;       // ENABLE_PROCESSED_OUTPUT
inline constexpr std::uint32_t kVirtualTerminalProcessing = 0x0004;  // ..._TERMINAL_PROCESSING

inline constexpr std::uint16_t kVkLeft = 0x25;  // VK_LEFT

// One key event of the console's input (KEY_EVENT_RECORD).
struct KeyEvent {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;  // a UTF-16 code unit; 0 when the key gives none
};

struct ConsoleSize {
  int columns = 0;
  int rows = 0;
};

enum class WaitResult { Input, Timeout, Failed };

class ConsoleApi {
 public:
  virtual ~ConsoleApi() = default;

  // Returns the console mode of stream, or nullopt when stream is not a console.
  virtual std::optional<std::uint32_t> mode(Stream stream) = 0;
  // Sets the console mode of stream; returns false when the console refuses it.
  virtual bool set_mode(Stream stream, std::uint32_t mode) = 0;
  // Returns the code page of the console's input or output.
  virtual std::uint32_t code_page(Stream stream) = 0;
  virtual void set_code_page(Stream stream, std::uint32_t code_page) = 0;

  // Waits at most timeout_ms (-1: no limit) for console input and appends the
  // key events read to events; Input also when only other events came.
  virtual WaitResult read_key_events(int timeout_ms, std::vector<KeyEvent>& events) = 0;
  // Reads input that is not a console into buffer; returns the bytes read, 0
  // at its end or on an error.
  virtual std::size_t read_bytes(char* buffer, std::size_t size) = 0;

  // Writes all of text to the console's output; returns false on an error.
  virtual bool write_text(std::u16string_view text) = 0;
  // Writes all of bytes to output that is not a console; returns false on an error.
  virtual bool write_bytes(std::string_view bytes) = 0;

  // Returns the size of the console's window, or nullopt when unknown.
  virtual std::optional<ConsoleSize> window_size() = 0;
  // Makes the window (and its buffer) at least size; returns false when
  // Windows does not allow it.
  virtual bool enlarge_window(ConsoleSize size) = 0;
  // Returns true when the console is the program's own (started by a
  // double-click, no shell shares it).
  virtual bool owns_console() = 0;

  // Ends the process at once with code.
  [[noreturn]] virtual void exit_process(int code) = 0;
};

}  // namespace yoji::windows
