// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_input.hpp"

#include <algorithm>
#include <cstdint>

#include "codec/utf16.hpp"

namespace yoji::windows {

namespace {

// Turns console key events or raw file bytes into one stream of key bytes. Both sources fill
// held_, and next_ marks the first byte not yet taken; read_byte refills only once all are taken.
// A Ctrl-C sets broken_, which nothing clears, so every later read_byte reports the end.
constexpr std::string_view kLeft = "\x1b[D";
constexpr std::size_t kFileChunk = 4096;

}  // namespace

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
  // A passed deadline must give 0, since a negative timeout would mean waiting without limit. Part
  // of a millisecond is cut off: 0.9 ms left also gives 0.
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

void append_key_bytes(const KeyEvent& event, std::string& out) {
  if (!event.key_down) return;
  char bytes[2];
  std::string_view key;
  if (event.character != 0) {
    key = std::string_view(bytes, sjis::write_cp932_unit(event.character, bytes));
  } else if (event.virtual_key == kVkLeft) {
    key = kLeft;
  }
  // A held key can come as one event with a count: ← with a count of 3 appends nine bytes. An
  // empty key appends nothing.
  for (int i = 0; i < event.repeat_count; ++i) out.append(key);
}

WaitResult ConsoleInput::read_events(int timeout_ms) {
  // The api appends to the vector, so events left from the last call would be typed twice.
  events_.clear();
  const WaitResult result = api_.read_key_events(timeout_ms, events_);
  for (const KeyEvent& event : events_) {
    if (event.key_down && event.character == kCtrlC) broken_ = true;
    append_key_bytes(event, held_);
  }
  return result;
}

std::string& ConsoleInput::held() {
  // Drops the bytes already taken, so that index 0 is the next key and a caller may erase anywhere
  // without upsetting next_.
  held_.erase(0, next_);
  next_ = 0;
  return held_;
}

bool ConsoleInput::read_file() {
  held_.resize(kFileChunk);
  held_.resize(api_.read_bytes(held_.data(), held_.size()));
  next_ = 0;
  return !held_.empty();
}

ReadResult ConsoleInput::read_byte(int timeout_ms) {
  // Fixed once, so events that yield no bytes, such as a key release, do not restart the wait. A
  // negative timeout never uses it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (broken_) return {ReadResult::Kind::End};
    if (next_ < held_.size()) {
      return {ReadResult::Kind::Byte, static_cast<std::uint8_t>(held_[next_++])};
    }
    held_.clear();
    next_ = 0;
    if (!console_) {
      if (!read_file()) return {ReadResult::Kind::End};
      continue;
    }
    switch (read_events(timeout_ms < 0 ? -1 : milliseconds_until(deadline))) {
      case WaitResult::Timeout:
        return {ReadResult::Kind::Timeout};
      case WaitResult::Failed:
        return {ReadResult::Kind::End};
      case WaitResult::Input:
        break;
    }
  }
}

void ConsoleInput::discard_typed_ahead() {
  if (!console_) return;
  // Polls without waiting until the queue is empty, as one read may not take everything.
  while (read_events(0) == WaitResult::Input) {
  }
  held_.clear();
  next_ = 0;
}

}  // namespace yoji::windows
