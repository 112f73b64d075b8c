// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_session.hpp"

#include <cstdlib>
#include <string_view>

#include "codec/sjis.hpp"

namespace yoji::windows {

namespace {

// Returns the bytes of a UTF-8 text as they are, for a UTF-8 console.
std::string_view as_bytes(std::u8string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace

std::string_view needs_virtual_terminal_message(std::uint32_t code_page) {
  if (code_page == kCodePageCp932) {
    return sj<
        u8"Windows 10 バージョン 1809 以降が必要です。 / "
        u8"Windows 10 version 1809 or later is needed.\r\n">;
  }
  if (code_page == kCodePageUtf8) {
    return as_bytes(
        u8"Windows 10 バージョン 1809 以降が必要です。 / "
        u8"Windows 10 version 1809 or later is needed.\r\n");
  }
  return "Windows 10 version 1809 or later is needed.\r\n";
}

ConsoleState read_console_state(ConsoleApi& api) {
  ConsoleState state;
  state.input_mode = api.mode(Stream::Input);
  state.output_mode = api.mode(Stream::Output);
  if (state.input_mode) state.input_code_page = api.code_page(Stream::Input);
  if (state.output_mode) state.output_code_page = api.code_page(Stream::Output);
  return state;
}

ConsoleSession::ConsoleSession(ConsoleApi& api) : api_(api), saved_(read_console_state(api)) {
  if (saved_.input_mode) {
    const std::uint32_t mode = program_input_mode(*saved_.input_mode);
    // A console without virtual-terminal input gives ← as a key code instead.
    if (!api_.set_mode(Stream::Input, mode)) {
      api_.set_mode(Stream::Input, mode & ~kVirtualTerminalInput);
    }
  }
  if (saved_.output_mode &&
      !api_.set_mode(Stream::Output, program_output_mode(*saved_.output_mode))) {
    // An older console would show the screens' control sequences as text.
    restore();
    api_.write_bytes(needs_virtual_terminal_message(saved_.output_code_page));
    end(1);
  }
}

void ConsoleSession::restore() {
  const std::lock_guard<std::mutex> lock(restoring_);
  if (restored_) return;
  restored_ = true;
  if (saved_.input_mode) {
    api_.set_mode(Stream::Input, *saved_.input_mode);
    api_.set_code_page(Stream::Input, saved_.input_code_page);
  }
  if (saved_.output_mode) {
    api_.set_mode(Stream::Output, *saved_.output_mode);
    api_.set_code_page(Stream::Output, saved_.output_code_page);
  }
}

void ConsoleSession::end(int code) {
  restore();
  api_.exit_process(code);
  std::abort();  // not reached; the compiler does not rely on [[noreturn]] of a virtual call
}

}  // namespace yoji::windows
