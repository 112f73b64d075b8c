// SPDX-License-Identifier: MIT
// The front end's console calls made for real, through the Win32 API, on the
// standard input and output handles.
#pragma once

#include "front_ends/windows/console_api.hpp"
#include "front_ends/windows/console_session.hpp"

namespace yoji::windows {

class Win32Console : public ConsoleApi {
 public:
  Win32Console();

  std::optional<std::uint32_t> mode(Stream stream) override;
  bool set_mode(Stream stream, std::uint32_t mode) override;
  std::uint32_t code_page(Stream stream) override;
  void set_code_page(Stream stream, std::uint32_t code_page) override;
  WaitResult read_key_events(int timeout_ms, std::vector<KeyEvent>& events) override;
  std::size_t read_bytes(char* buffer, std::size_t size) override;
  bool write_text(std::u16string_view text) override;
  bool write_bytes(std::string_view bytes) override;
  std::optional<ConsoleSize> window_size() override;
  bool enlarge_window(ConsoleSize size) override;
  bool owns_console() override;
  [[noreturn]] void exit_process(int code) override;

 private:
  void* handle(Stream stream) const { return stream == Stream::Input ? input_ : output_; }

  void* input_;   // HANDLE
  void* output_;  // HANDLE
};

// Makes Ctrl-C, Ctrl-Break, closing the window, logoff and shutdown end the
// program through session: the console restored, exit code 0. Assumes that
// session lives until the process ends.
void install_control_handler(ConsoleSession& session);

}  // namespace yoji::windows
