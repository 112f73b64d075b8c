// SPDX-License-Identifier: MIT
// The POSIX terminal layer: raw mode, the one restore path, signals, and the
// file-descriptor input source and output sink that the program runs on.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "terminal/input_source.hpp"
#include "terminal/output_sink.hpp"

namespace yoji {

// Saves the modes of terminal fd once and switches it to raw mode: keys one
// at a time, no echo, Return as 13, Ctrl-C and Ctrl-Z still signals. Installs
// the handlers that restore the modes on every way out: Ctrl-C ends with exit
// code 0, every other signal whose default action ends the process ends it
// as that signal would. Returns false, and changes nothing but the handler of
// Ctrl-C, when fd is not a terminal.
bool start_terminal(int fd);

// Puts the saved modes back, also from a background process group; does
// nothing when none were saved. The normal end, atexit, the signal handlers
// and end of input all come through here. Async-signal-safe.
void restore_terminal();

// Reads keys from a file descriptor, through a small buffer of its own. A
// non-blocking descriptor is waited on; only end of file or an error ends the
// input. When the input is the controlling terminal and it has hung up, the
// end raises SIGHUP first, which the hang-up sends too, a moment later: the
// program ends by that signal whichever comes first.
class FdInputSource : public InputSource {
 public:
  explicit FdInputSource(int fd);
  ReadResult read_byte(int timeout_ms) override;
  bool is_terminal() const override { return terminal_; }
  void discard_typed_ahead() override;

 private:
  int fd_;
  bool terminal_;
  bool controlling_;
  std::array<unsigned char, 4096> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// Writes to a file descriptor, all bytes in order, waiting on a non-blocking
// one. A write error, a closed pipe among them (SIGPIPE is held back during
// the write), throws WriteError and keeps its errno for error().
class FdOutputSink : public OutputSink {
 public:
  explicit FdOutputSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;
  // Returns the errno of the write that failed; 0 while none has.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

}  // namespace yoji
