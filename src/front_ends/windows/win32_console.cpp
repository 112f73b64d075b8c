// SPDX-License-Identifier: MIT
#include "front_ends/windows/win32_console.hpp"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace yoji::windows {

// Carries out the console interface on the two standard handles, which are fetched once at
// construction. Reads and writes go to Windows in limited pieces, and the write loops go on until
// all is sent. The control handler at the end reaches the session through a global pointer, and so
// restores the console from another thread. These checks stop the build if the interface's own
// constants differ from the Windows headers.
static_assert(kProcessedInput == ENABLE_PROCESSED_INPUT && kLineInput == ENABLE_LINE_INPUT &&
              kEchoInput == ENABLE_ECHO_INPUT &&
              kVirtualTerminalInput == ENABLE_VIRTUAL_TERMINAL_INPUT);
static_assert(kProcessedOutput == ENABLE_PROCESSED_OUTPUT &&
              kVirtualTerminalProcessing == ENABLE_VIRTUAL_TERMINAL_PROCESSING);
static_assert(kVkLeft == VK_LEFT);
// write_text casts char16_t text to wchar_t, which needs units of equal size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

// The most bytes or code units one call hands to Windows.
constexpr std::size_t kMaxCall = 1 << 20;

// Capping before the cast keeps a large size_t from being cut to 32 bits, where 2^32 would turn
// into 0. Callers that must send everything loop: 3,000,000 units go as 1,048,576 twice, then
// 902,848.
DWORD call_size(std::size_t n) {
  return static_cast<DWORD>(std::min(n, kMaxCall));
}

}  // namespace

Win32Console::Win32Console()
    : input_(GetStdHandle(STD_INPUT_HANDLE)), output_(GetStdHandle(STD_OUTPUT_HANDLE)) {}

std::optional<std::uint32_t> Win32Console::mode(Stream stream) {
  DWORD mode = 0;
  // The call fails on a pipe or file, and this is how the front end learns that a stream is not a
  // console.
  if (!GetConsoleMode(handle(stream), &mode)) return std::nullopt;
  return mode;
}

bool Win32Console::set_mode(Stream stream, std::uint32_t mode) {
  return SetConsoleMode(handle(stream), mode) != 0;
}

std::uint32_t Win32Console::code_page(Stream stream) {
  return stream == Stream::Input ? GetConsoleCP() : GetConsoleOutputCP();
}

void Win32Console::set_code_page(Stream stream, std::uint32_t code_page) {
  if (stream == Stream::Input) {
    SetConsoleCP(code_page);
  } else {
    SetConsoleOutputCP(code_page);
  }
}

WaitResult Win32Console::read_key_events(int timeout_ms, std::vector<KeyEvent>& events) {
  const DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  switch (WaitForSingleObject(input_, wait)) {
    case WAIT_OBJECT_0:
      break;
    case WAIT_TIMEOUT:
      return WaitResult::Timeout;
    default:
      return WaitResult::Failed;
  }
  // At most 64 records are taken at a time; the rest stay queued and keep the handle signalled, so
  // the next call returns at once.
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(input_, records, static_cast<DWORD>(std::size(records)), &count)) {
    return WaitResult::Failed;
  }
  for (DWORD i = 0; i < count; ++i) {
    // Mouse, focus and resize records are consumed but not passed on, so Input can come back with
    // no key added.
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    events.push_back({key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
                      static_cast<char16_t>(key.uChar.UnicodeChar)});
  }
  return WaitResult::Input;
}

std::size_t Win32Console::read_bytes(char* buffer, std::size_t size) {
  DWORD count = 0;
  // A failed read, such as from a pipe whose writer has closed, looks the same to the caller as
  // the end of the input.
  if (!ReadFile(input_, buffer, call_size(size), &count, nullptr)) return 0;
  return count;
}

bool Win32Console::write_text(std::u16string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    // Windows may accept only part of the text, so the loop moves on by what was written. Zero
    // units counts as an error, or the loop could spin forever.
    if (!WriteConsoleW(output_, reinterpret_cast<const wchar_t*>(text.data()),
                       call_size(text.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

bool Win32Console::write_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(output_, bytes.data(), call_size(bytes.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

std::optional<ConsoleSize> Win32Console::window_size() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return std::nullopt;
  // The window's edges are inclusive: left 0 and right 79 make 80 columns.
  return ConsoleSize{info.srWindow.Right - info.srWindow.Left + 1,
                     info.srWindow.Bottom - info.srWindow.Top + 1};
}

bool Win32Console::enlarge_window(ConsoleSize size) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
  const COORD largest = GetLargestConsoleWindowSize(output_);
  // The largest window depends on the font and the screen; giving up here leaves buffer and window
  // untouched.
  if (largest.X < size.columns || largest.Y < size.rows) return false;
  // A dimension already large enough is kept: a 100x20 window becomes 100x24, not 80x24.
  const auto columns =
      static_cast<SHORT>(std::max(info.srWindow.Right - info.srWindow.Left + 1, size.columns));
  const auto rows =
      static_cast<SHORT>(std::max(info.srWindow.Bottom - info.srWindow.Top + 1, size.rows));
  // The buffer first: the window never reaches beyond it.
  const COORD buffer{std::max(info.dwSize.X, columns), std::max(info.dwSize.Y, rows)};
  if (!SetConsoleScreenBufferSize(output_, buffer)) return false;
  SMALL_RECT window;
  window.Left = 0;
  window.Right = static_cast<SHORT>(columns - 1);
  // Keeps the scroll position unless the taller window would pass the buffer's end: with 30 buffer
  // rows, 24 window rows and a top of 10, the top becomes 6 and the bottom 29.
  window.Top = std::min(info.srWindow.Top, static_cast<SHORT>(buffer.Y - rows));
  window.Bottom = static_cast<SHORT>(window.Top + rows - 1);
  return SetConsoleWindowInfo(output_, TRUE, &window) != 0;
}

bool Win32Console::owns_console() {
  // Two slots suffice, as only the count matters: with more processes Windows returns the number
  // needed, which is still not 1.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void Win32Console::exit_process(int code) {
  ExitProcess(static_cast<UINT>(code));
}

namespace {

// Windows passes the handler nothing but the event, so the session has to be reached through a
// global.
ConsoleSession* g_session = nullptr;

// Runs on a thread of its own: ends the program on the events that end it.
BOOL WINAPI on_control_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Does not return, so control never falls into the default case.
      g_session->end(0);
    default:
      return FALSE;
  }
}

}  // namespace

void install_control_handler(ConsoleSession& session) {
  // Set before the handler is registered, because an event may arrive on another thread straight
  // afterwards.
  g_session = &session;
  SetConsoleCtrlHandler(on_control_event, TRUE);
}

}  // namespace yoji::windows
