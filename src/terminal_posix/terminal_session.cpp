// SPDX-License-Identifier: MIT
#include "terminal_posix/terminal_session.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace yoji {

namespace {

// The active session's terminal and saved modes: one per process, for the handlers.
int g_fd = -1;
struct termios g_saved {};
RawMode g_mode = RawMode::Keys;
volatile std::sig_atomic_t g_active = 0;
volatile std::sig_atomic_t g_raw = 0;

// Returns the raw modes of mode made from saved.
struct termios raw_modes(const struct termios& saved, RawMode mode) {
  struct termios raw = saved;
  if (mode == RawMode::Keys) {
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK | BRKINT);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
    raw.c_lflag |= ISIG;
  } else {
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  }
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

TerminalSession::TerminalSession(int fd, RawMode mode) {
  // One call tells both whether fd is a terminal (isatty makes the same one)
  // and its modes.
  struct termios modes {};
  terminal_ = tcgetattr(fd, &modes) == 0;
  if (g_active || !terminal_) return;
  g_saved = modes;
  g_fd = fd;
  g_mode = mode;
  g_active = 1;
  active_ = true;
  reapply();
}

TerminalSession::~TerminalSession() {
  if (!active_) return;
  restore_active();
  g_active = 0;
}

const termios& TerminalSession::saved() const {
  return g_saved;
}

void TerminalSession::reapply() const {
  if (active_) reapply_active();
}

void TerminalSession::reapply_active() {
  if (!g_active) return;
  const int saved_errno = errno;
  const struct termios raw = raw_modes(g_saved, g_mode);
  g_raw = 1;
  tcsetattr(g_fd, TCSANOW, &raw);
  errno = saved_errno;
}

void TerminalSession::forget_active() {
  g_active = 0;
  g_raw = 0;
}

void TerminalSession::restore_active() {
  if (!g_active || !g_raw) return;
  const int saved_errno = errno;
  // From a background process group, changing the modes would stop the
  // process (SIGTTOU) instead; with SIGTTOU blocked the change is made.
  sigset_t ttou;
  sigset_t old_mask;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old_mask);
  tcsetattr(g_fd, TCSADRAIN, &g_saved);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  g_raw = 0;
  errno = saved_errno;
}

bool TerminalSession::raw() {
  return g_active && g_raw;
}

void restore_and_raise_default(int signal_number) {
  TerminalSession::restore_active();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace yoji
