// SPDX-License-Identifier: MIT
// A console for the tests of the Windows front end: it keeps the modes and
// code pages set and every write, hands out scripted key events, and answers
// the width probe as a console of a chosen kind would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front_ends/windows/console_api.hpp"
#include "front_ends/windows/console_session.hpp"

namespace yoji::windows::test {

// What the fake's exit_process throws, so that a test sees the process end.
struct ProcessExit {
  int code;
};

// The modes of a new conhost window: processed, line and echo input, mouse,
// insert, quick edit and extended flags; processed output, wrap at the end of a line.
inline constexpr std::uint32_t kNewInputMode = 0x01F7;
inline constexpr std::uint32_t kNewOutputMode = 0x0003;

// One read of the console's input.
struct InputBatch {
  std::vector<KeyEvent> events;
  bool typed_ahead = false;    // there before the program waits: a wait of 0 ms gets it
  bool timeout = false;        // a wait with a timeout ends without input
  bool control_event = false;  // the console's control handler runs instead
};

// Returns the events of typing text: each character pressed and released.
inline InputBatch typed(std::u16string_view text) {
  InputBatch batch;
  for (const char16_t c : text) {
    batch.events.push_back({true, 1, 0, c});
    batch.events.push_back({false, 1, 0, c});
  }
  return batch;
}

// Returns the events of ← pressed and released on a console that gives no
// escape sequence for it.
inline InputBatch left_key() {
  InputBatch batch;
  batch.events.push_back({true, 1, kVkLeft, 0});
  batch.events.push_back({false, 1, kVkLeft, 0});
  return batch;
}

class FakeConsole : public ConsoleApi {
 public:
  // The state as the program finds it; nullopt modes: not a console.
  ConsoleState state{kNewInputMode, kNewOutputMode, 932, 932};
  bool refuses_virtual_terminal_input = false;
  bool refuses_virtual_terminal_processing = false;  // a console older than Windows 10 1809

  std::deque<InputBatch> input;  // console input; when it runs out, reads fail
  std::string file_input;        // input that is not a console
  std::function<void()> on_control_event;

  std::vector<std::u16string> text_writes;  // write_text calls
  std::vector<std::string> byte_writes;     // write_bytes calls
  std::size_t writes_before_failure = SIZE_MAX;

  // The column of the cursor report that answers the width probe; nullopt: none.
  std::optional<int> probe_answer_column = 2;
  ConsoleSize size{80, 25};
  bool owns = false;
  bool can_enlarge = true;

  std::vector<ConsoleState> states_at_reads;  // the state at each wait for keys
  int mode_changes = 0;

  std::optional<std::uint32_t> mode(Stream stream) override {
    return stream == Stream::Input ? state.input_mode : state.output_mode;
  }
  bool set_mode(Stream stream, std::uint32_t value) override {
    if (stream == Stream::Input && refuses_virtual_terminal_input &&
        (value & kVirtualTerminalInput)) {
      return false;
    }
    if (stream == Stream::Output && refuses_virtual_terminal_processing &&
        (value & kVirtualTerminalProcessing)) {
      return false;
    }
    ++mode_changes;
    (stream == Stream::Input ? state.input_mode : state.output_mode) = value;
    return true;
  }
  std::uint32_t code_page(Stream stream) override {
    return stream == Stream::Input ? state.input_code_page : state.output_code_page;
  }
  void set_code_page(Stream stream, std::uint32_t value) override {
    (stream == Stream::Input ? state.input_code_page : state.output_code_page) = value;
  }

  WaitResult read_key_events(int timeout_ms, std::vector<KeyEvent>& events) override {
    states_at_reads.push_back(state);
    while (!input.empty()) {
      InputBatch& next = input.front();
      if (next.timeout) {
        input.pop_front();
        if (timeout_ms >= 0) return WaitResult::Timeout;
        continue;
      }
      if (timeout_ms == 0 && !next.typed_ahead) return WaitResult::Timeout;
      if (next.control_event) {
        input.pop_front();
        on_control_event();
        continue;
      }
      events.insert(events.end(), next.events.begin(), next.events.end());
      input.pop_front();
      return WaitResult::Input;
    }
    return timeout_ms == 0 ? WaitResult::Timeout : WaitResult::Failed;
  }
  std::size_t read_bytes(char* buffer, std::size_t size_wanted) override {
    const std::size_t n = std::min(size_wanted, file_input.size());
    file_input.copy(buffer, n);
    file_input.erase(0, n);
    return n;
  }

  bool write_text(std::u16string_view text) override {
    if (text_writes.size() + byte_writes.size() >= writes_before_failure) return false;
    text_writes.emplace_back(text);
    if (probe_answer_column && text.find(u"\x1b[6n") != std::u16string_view::npos) {
      std::u16string report = u"\x1b[1;";
      for (const char digit : std::to_string(*probe_answer_column))
        report += static_cast<char16_t>(digit);
      InputBatch answer = typed(report + u"R");
      answer.typed_ahead = true;
      // After the keys typed already, before those typed later.
      const auto later = std::find_if(input.begin(), input.end(),
                                      [](const InputBatch& b) { return !b.typed_ahead; });
      input.insert(later, answer);
    }
    return true;
  }
  bool write_bytes(std::string_view bytes) override {
    if (text_writes.size() + byte_writes.size() >= writes_before_failure) return false;
    byte_writes.emplace_back(bytes);
    return true;
  }

  std::optional<ConsoleSize> window_size() override { return size; }
  bool enlarge_window(ConsoleSize least) override {
    if (!can_enlarge) return false;
    size = {std::max(size.columns, least.columns), std::max(size.rows, least.rows)};
    return true;
  }
  bool owns_console() override { return owns; }

  [[noreturn]] void exit_process(int code) override { throw ProcessExit{code}; }

  // Returns everything written to the console as one text.
  std::u16string text() const {
    std::u16string all;
    for (const auto& w : text_writes) all += w;
    return all;
  }
};

// The fake as a pipe or file on both streams.
inline FakeConsole pipes() {
  FakeConsole console;
  console.state = {std::nullopt, std::nullopt, 0, 0};
  return console;
}

}  // namespace yoji::windows::test
