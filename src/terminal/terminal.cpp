#include "terminal/terminal.hpp"

#include <poll.h>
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

// SIGTERM, SIGHUP: restore, then end as the signal would.
void on_terminate(int signal_number) { restore_and_raise_default(signal_number); }

// Ctrl-Z: restore and stop; raw mode again when continued.
void on_stop(int signal_number) {
  const int saved_errno = errno;
  restore_and_raise_default(signal_number);
  install(SIGTSTP, on_stop);
  if (g_have_saved) enter_raw_mode();
  errno = saved_errno;
}

void restore_at_exit() { restore_terminal(); }

}  // namespace

void restore_terminal() {
  if (g_have_saved) tcsetattr(g_fd, TCSADRAIN, &g_saved);
}

bool start_terminal(int fd) {
  install(SIGINT, on_break);
  if (!isatty(fd) || g_have_saved) return false;
  if (tcgetattr(fd, &g_saved) != 0) return false;
  g_fd = fd;
  g_have_saved = 1;
  std::atexit(restore_at_exit);
  install(SIGTERM, on_terminate);
  install(SIGHUP, on_terminate);
  install(SIGTSTP, on_stop);
  enter_raw_mode();
  return true;
}

// ---------------------------------------------------------------------------
// Input and output on file descriptors

FdInputSource::FdInputSource(int fd) : fd_(fd), terminal_(isatty(fd) == 1) {}

ReadResult FdInputSource::read_byte(int timeout_ms) {
  while (start_ == end_) {
    if (timeout_ms >= 0) {
      struct pollfd p {fd_, POLLIN, 0};
      const int ready = poll(&p, 1, timeout_ms);
      if (ready == 0) return {ReadResult::Kind::Timeout};
      if (ready < 0 && errno == EINTR) continue;
    }
    const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {ReadResult::Kind::End};
    start_ = 0;
    end_ = static_cast<std::size_t>(n);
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
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace yoji
