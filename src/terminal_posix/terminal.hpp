// SPDX-License-Identifier: MIT
// The POSIX terminal layer: the session's handlers, the reader that has gone, and the
// file-descriptor input source and output sink that the program runs on.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "terminal/input_source.hpp"
#include "terminal/output_sink.hpp"
#include "terminal_posix/terminal_session.hpp"

namespace yoji {

// Installs the handlers that put session's modes back on every way out:
// Ctrl-C ends with exit code 0, every other signal whose default action ends
// the process ends it as that signal would, and Ctrl-Z stops it with raw
// mode set again once continued. Only the handler of Ctrl-C when the session
// is not active.
void guard_terminal(const TerminalSession& session);

// Takes a reader that has gone as a write error (EPIPE), not as the end of
// the process, from construction to destruction, with one handler of
// SIGPIPE: a SIGPIPE that another process sends still ends the process, after
// the terminal's modes have been put back. The action it found is put back at
// the end. A write costs no signal mask.
class PipeErrors {
 public:
  PipeErrors();
  ~PipeErrors();
  PipeErrors(const PipeErrors&) = delete;
  PipeErrors& operator=(const PipeErrors&) = delete;

 private:
  struct sigaction before_ {};
};

// Takes a reader that has gone as PipeErrors does, until the process ends:
// for a process that ends when its work does, with no call to put the
// action back.
void take_pipe_errors_until_exit();

// Reads keys from a file descriptor, through a small buffer of its own. A
// non-blocking descriptor is waited on; only end of file or an error ends the
// input. When the input is the controlling terminal and it has hung up, the
// end raises SIGHUP first, which the hang-up sends too, a moment later: the
// program ends by that signal whichever comes first.
class FdInputSource : public InputSource {
 public:
  explicit FdInputSource(int fd);
  // The same, for a caller that knows already whether fd is a terminal.
  FdInputSource(int fd, bool terminal);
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
// one. A write error, a closed pipe among them (under PipeErrors), throws
// WriteError and keeps its errno for error().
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
