// SPDX-License-Identifier: MIT
#include "terminal_posix/terminal.hpp"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace yoji {

// ---------------------------------------------------------------------------
// Signals. Handlers make only async-signal-safe calls.

namespace {

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-C: the break ends the program with exit code 0 and writes nothing.
void on_break(int) {
  TerminalSession::restore_active();
  _exit(0);
}

// Every signal whose default action ends the process, but Ctrl-C and
// SIGPIPE (PipeErrors): restore, then end as the signal would.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGABRT,   SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

void on_terminate(int signal_number) {
  restore_and_raise_default(signal_number);
}

// Ctrl-Z: restore and stop; raw mode again when continued. Continued in the
// background, setting raw mode stops the program again until it is in the
// foreground (SIGTTOU), as for any program that changes the terminal's modes.
void on_stop(int signal_number) {
  const int saved_errno = errno;
  restore_and_raise_default(signal_number);
  install(SIGTSTP, on_stop);
  TerminalSession::reapply_active();
  errno = saved_errno;
}

// SIGPIPE: the one a write of this process raised is its EPIPE; one from
// another process ends the process as it would.
void on_pipe(int signal_number, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  restore_and_raise_default(signal_number);
}

void restore_at_exit() {
  TerminalSession::restore_active();
}

}  // namespace

void guard_terminal(const TerminalSession& session) {
  install(SIGINT, on_break);
  if (!session.active()) return;
  std::atexit(restore_at_exit);
  for (int signal_number : kEndingSignals) install(signal_number, on_terminate);
  install(SIGTSTP, on_stop);
}

namespace {

// Installs on_pipe, keeping the action it replaces in before (null: not kept).
void install_pipe_handler(struct sigaction* before) {
  struct sigaction action {};
  action.sa_sigaction = on_pipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigaction(SIGPIPE, &action, before);
}

}  // namespace

PipeErrors::PipeErrors() {
  install_pipe_handler(&before_);
}

PipeErrors::~PipeErrors() {
  sigaction(SIGPIPE, &before_, nullptr);
}

void take_pipe_errors_until_exit() {
  install_pipe_handler(nullptr);
}

// ---------------------------------------------------------------------------
// Input and output on file descriptors

namespace {

// Returns above 0 once fd is ready for events, 0 when timeout_ms (-1: no
// limit) passed first, below 0 on an error.
int wait_ready(int fd, short events, int timeout_ms) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, timeout_ms);
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

// Returns true when terminal fd has hung up: its other side has closed, or it
// has been hung up.
bool hung_up(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

}  // namespace

// Only a process's controlling terminal tells it its session.
FdInputSource::FdInputSource(int fd) : FdInputSource(fd, isatty(fd) == 1) {}

FdInputSource::FdInputSource(int fd, bool terminal)
    : fd_(fd), terminal_(terminal), controlling_(terminal_ && tcgetsid(fd) != -1) {}

ReadResult FdInputSource::read_byte(int timeout_ms) {
  while (start_ == end_) {
    if (timeout_ms >= 0 && wait_ready(fd_, POLLIN, timeout_ms) == 0)
      return {ReadResult::Kind::Timeout};
    const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor with nothing to read yet.
      const int ready = wait_ready(fd_, POLLIN, timeout_ms);
      if (ready == 0) return {ReadResult::Kind::Timeout};
      if (ready < 0) return {ReadResult::Kind::End};
    } else {
      // The terminal closes its readers' input a moment before it sends the
      // hang-up signal; the signal is sent now, so that it is not outrun.
      if (controlling_ && hung_up(fd_)) raise(SIGHUP);
      return {ReadResult::Kind::End};
    }
  }
  return {ReadResult::Kind::Byte, buffer_[start_++]};
}

void FdInputSource::discard_typed_ahead() {
  if (!terminal_) return;
  start_ = end_ = 0;
  tcflush(fd_, TCIFLUSH);
}

void FdOutputSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd_, POLLOUT, -1) >= 0) {
      continue;  // a non-blocking descriptor, full for now
    }
    error_ = n < 0 ? errno : EIO;
    throw WriteError{};
  }
}

}  // namespace yoji
