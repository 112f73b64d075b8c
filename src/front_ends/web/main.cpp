// SPDX-License-Identifier: MIT
// yoji-hantei in WebAssembly: the program on keys and a screen that its host
// (the web page, or node for the tests) hands over through four functions of
// host.js, and tells it of each record judged through two more. yoji_run is
// the whole program; page_exports.cpp has what the page's card and class list ask.
//
// Two ways of running, picked by the host:
//   - as a terminal (the page): the program echoes keys itself; its
//     Shift-JIS screens go out as UTF-8 through the screen decoder, laid out
//     for a terminal that shows ambiguous-width characters one cell wide
//     (xterm.js); typed UTF-8 comes in through the keyboard encoder;
//   - as a pipe (the tests): keys are bytes, nothing is echoed, and the
//     program's bytes go out as they are, as the native program's do.
#include <emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "codec/keyboard_encoder.hpp"
#include "host_terminal/screen_decoder.hpp"
#include "judgement/judgement_observer.hpp"
#include "shell/program.hpp"
#include "terminal/input_source.hpp"
#include "terminal/output_sink.hpp"

extern "C" {
// Returns 1 once keys are waiting, 0 when timeout_ms (>= 0) passed first, and
// -1 when input has ended (end of the keys, or a break). May suspend the program.
int yoji_host_wait(int timeout_ms);
// Moves up to capacity waiting key bytes into buffer; returns their count.
int yoji_host_take(char* buffer, int capacity);
// Drops the key bytes waiting.
void yoji_host_discard();
// Shows length bytes of screen output.
void yoji_host_write(const char* bytes, int length);
// Tells the page that a run of the four questions starts.
void yoji_host_entry_started();
// Tells the page of the record judged (sex 1 boy, 2 girl), before its screen is drawn.
void yoji_host_judged(int sex, int age, double height, double weight);
}

namespace {

// Keys from the host: bytes as they are, or UTF-8 made Shift-JIS.
class HostInput : public yoji::InputSource {
 public:
  explicit HostInput(bool terminal) : terminal_(terminal) {}

  yoji::ReadResult read_byte(int timeout_ms) override {
    const double deadline = emscripten_get_now() + timeout_ms;
    while (next_ >= keys_.size()) {
      if (take() > 0) continue;
      int left = -1;
      if (timeout_ms >= 0) {
        left = static_cast<int>(deadline - emscripten_get_now());
        if (left < 0) left = 0;
      }
      const int waited = yoji_host_wait(left);
      if (waited < 0) return {yoji::ReadResult::Kind::End};
      if (waited == 0) return {yoji::ReadResult::Kind::Timeout};
    }
    return {yoji::ReadResult::Kind::Byte, static_cast<std::uint8_t>(keys_[next_++])};
  }

  bool is_terminal() const override { return terminal_; }

  void discard_typed_ahead() override {
    if (!terminal_) return;
    keys_.clear();
    next_ = 0;
    yoji_host_discard();
  }

 private:
  // Moves the host's waiting bytes into keys_; returns how many key bytes it added.
  std::size_t take() {
    char buffer[256];
    const int n = yoji_host_take(buffer, static_cast<int>(sizeof buffer));
    if (n <= 0) return 0;
    if (next_ >= keys_.size()) {
      keys_.clear();
      next_ = 0;
    }
    const std::size_t before = keys_.size();
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (terminal_) {
      encoder_.feed(bytes, keys_);
    } else {
      keys_.append(bytes);
    }
    return keys_.size() - before;
  }

  bool terminal_;
  yoji::sjis::KeyboardEncoder encoder_;
  std::string keys_;
  std::size_t next_ = 0;
};

// The program's screens to the host: bytes as they are, or decoded to UTF-8.
class HostOutput : public yoji::OutputSink {
 public:
  explicit HostOutput(bool terminal) : terminal_(terminal) {}

  void write(std::string_view bytes) override {
    if (!terminal_) {
      send(bytes);
      return;
    }
    text_.clear();
    decoder_.feed(bytes, text_);
    send(text_);
  }

  // Shows a lead byte still held at the end, as the placeholder.
  void finish() {
    if (!terminal_) return;
    text_.clear();
    decoder_.finish(text_);
    send(text_);
  }

 private:
  static void send(std::string_view bytes) {
    if (!bytes.empty()) yoji_host_write(bytes.data(), static_cast<int>(bytes.size()));
  }

  bool terminal_;
  yoji::sjis::ScreenDecoder decoder_{yoji::sjis::Ambiguous::Narrow};
  std::string text_;
};

// The judged records to the host, for the page's card.
class HostObserver : public yoji::JudgementObserver {
 public:
  void entry_started() override { yoji_host_entry_started(); }
  void judged(const yoji::Entry& entry) override {
    yoji_host_judged(entry.sex == yoji::Sex::Boy ? 1 : 2, static_cast<int>(entry.age), entry.height,
                     entry.weight);
  }
};

}  // namespace

// Runs the program once, as a terminal (terminal != 0) or as a pipe; returns
// its exit code. The host may call it again after it has returned.
extern "C" EMSCRIPTEN_KEEPALIVE int yoji_run(int terminal) {
  HostInput input(terminal != 0);
  HostOutput output(terminal != 0);
  HostObserver observer;
  const int code = yoji::run_program(input, output, &observer);
  output.finish();
  return code;
}
