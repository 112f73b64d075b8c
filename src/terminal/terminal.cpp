// SPDX-License-Identifier: MIT
#include "terminal/terminal.hpp"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace yoji {

// ---------------------------------------------------------------------------
// Saved modes and raw mode

namespace {

int g_fd = -1;
struct termios g_saved;
volatile std::sig_atomic_t g_have_saved = 0;

void enter_raw_mode() {
  struct termios raw = g_saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK | BRKINT);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(g_fd, TCSANOW, &raw);
}

// ---------------------------------------------------------------------------
// Signals. Handlers make only async-signal-safe calls.

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-C: the break ends the program with exit code 0 and writes nothing.
void on_break(int) {
  restore_terminal();
  _exit(0);
}

// Restores the terminal and takes the default action of the signal being
// handled, from inside its handler; returns if that action was to stop.
void restore_and_raise_default(int signal_number) {
  restore_terminal();
  install(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

// Every signal whose default action ends the process, but Ctrl-C: restore,
// then end as the signal would.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGABRT,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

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
  if (g_have_saved) enter_raw_mode();
  errno = saved_errno;
}

void restore_at_exit() {
  restore_terminal();
}

}  // namespace

void restore_terminal() {
  if (!g_have_saved) return;
  const int saved_errno = errno;
  // From a background process group, changing the modes would stop the
  // program (SIGTTOU) instead; with SIGTTOU blocked the change is made.
  sigset_t ttou;
  sigset_t old_mask;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old_mask);
  tcsetattr(g_fd, TCSADRAIN, &g_saved);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  errno = saved_errno;
}

bool start_terminal(int fd) {
  install(SIGINT, on_break);
  if (!isatty(fd) || g_have_saved) return false;
  if (tcgetattr(fd, &g_saved) != 0) return false;
  g_fd = fd;
  g_have_saved = 1;
  std::atexit(restore_at_exit);
  for (int signal_number : kEndingSignals) install(signal_number, on_terminate);
  install(SIGTSTP, on_stop);
  enter_raw_mode();
  return true;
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
FdInputSource::FdInputSource(int fd)
    : fd_(fd), terminal_(isatty(fd) == 1), controlling_(terminal_ && tcgetsid(fd) != -1) {}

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
  // SIGPIPE is held back, so that a reader that has gone is a write error
  // (EPIPE) like any other; one sent from outside stays pending and acts after.
  sigset_t pipe_signal;
  sigset_t old_mask;
  sigset_t pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_signal, &old_mask);
  sigpending(&pending);
  const bool pipe_signal_was_pending = sigismember(&pending, SIGPIPE) == 1;
  int error = 0;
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
    error = n < 0 ? errno : EIO;
    break;
  }
  if (error == EPIPE && !pipe_signal_was_pending) {
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (error != 0) {
    error_ = error;
    throw WriteError{};
  }
}

}  // namespace yoji
