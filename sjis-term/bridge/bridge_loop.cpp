// SPDX-License-Identifier: MIT
// The bridge's one loop, and what it does for each event.
#include "sjis-term/bridge/bridge_loop.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "sjis-term/bridge/outer_size.hpp"
#include "sjis-term/bridge/signals.hpp"

namespace sjis_term {

namespace {

using std::chrono::milliseconds;

// Once the program has ended, how long another process that still holds its
// terminal (a grandchild) has its output relayed.
constexpr milliseconds kDrainMost{1000};
// After the outer terminal hangs up: how long the program's process group
// has between SIGHUP and SIGKILL.
constexpr milliseconds kHangUpGrace{2000};
// The most read at once from either side; no more is read from the program
// while the screen holds this much.
constexpr std::size_t kReadSize = 65536;
constexpr char kCtrlC = '\x03';

// Returns the milliseconds from now to at, at least 0 and rounded up.
int milliseconds_until(Clock::time_point now, Clock::time_point at) {
  if (at <= now) return 0;
  return static_cast<int>(std::chrono::ceil<milliseconds>(at - now).count());
}

// Returns true for a failed call that is only to be tried again once its
// descriptor is ready.
bool is_wait(ssize_t n) {
  return n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
}

// Writes bytes to fd until all are out or fd would block, taking off what
// went; returns false, errno set (EIO for a write of nothing), when one fails.
bool write_ready(int fd, std::string_view& bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (is_wait(n)) return true;
    if (n == 0) errno = EIO;
    return false;
  }
  return true;
}

}  // namespace

void Bridge::loop() {
  for (;;) {
    const auto now = Clock::now();
    if (kill_at_ && !status_ && !killed_ && now >= *kill_at_) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      killed_ = true;
    }
    if (probing_ && (probe_.settled() || now >= probe_until_)) end_probe();
    if (status_ && output_open_ && !slave_closed_ && now >= ended_at_ + kDrainMost) {
      output_open_ = false;  // a grandchild holds the terminal: what it writes is not waited for
    }
    if (done()) return;
    int timeout = -1;
    const auto sooner = [&](Clock::time_point at) {
      const int left = milliseconds_until(now, at);
      if (timeout < 0 || left < timeout) timeout = left;
    };
    if (probing_) sooner(probe_until_);
    if (kill_at_ && !status_ && !killed_) sooner(*kill_at_);
    if (status_ && output_open_ && !slave_closed_) sooner(ended_at_ + kDrainMost);

    enum { kEvents, kKeys, kOutput, kScreen, kProgram, kCount };
    struct pollfd fds[kCount] = {};
    fds[kEvents] = {signal_events_fd(), POLLIN, 0};
    const bool want_keys = keys_open_ && (probing_ || keys_held_.empty());
    fds[kKeys] = {want_keys ? STDIN_FILENO : -1, POLLIN, 0};
    const bool want_output = output_open_ && !probing_ && screen_held_.size() < kReadSize;
    fds[kOutput] = {want_output ? master_ : -1, POLLIN, 0};
    fds[kScreen] = {screen_held_.empty() ? -1 : STDOUT_FILENO, POLLOUT, 0};
    fds[kProgram] = {keys_held_.empty() ? -1 : keys_fd_, POLLOUT, 0};
    const int ready = poll(fds, kCount, timeout);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    if (fds[kEvents].revents & POLLIN) {
      for (SignalEvent e; (e = next_signal_event()).number != 0;) handle(e.number);
    }
    constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
    if (fds[kScreen].revents & (POLLOUT | POLLHUP | POLLERR)) flush_screen();
    if (fds[kProgram].revents & (POLLOUT | POLLHUP | POLLERR)) flush_keys();
    if (fds[kOutput].fd >= 0 && output_open_ && (fds[kOutput].revents & kReadable)) {
      if (fds[kOutput].revents & POLLHUP) slave_closed_ = true;
      read_output();
    }
    if (fds[kKeys].fd >= 0 && keys_open_ && (fds[kKeys].revents & kReadable)) read_keys();
  }
}

bool Bridge::done() const {
  if (end_now_) return true;
  return status_ && !output_open_ && (screen_held_.empty() || !screen_ok_);
}

void Bridge::handle(int signal_number) {
  if (probing_ &&
      (signal_number == SIGWINCH || signal_number == SIGTSTP || signal_number == SIGCONT)) {
    deferred_.push_back(signal_number);
    return;
  }
  switch (signal_number) {
    case SIGCHLD:
      reap();
      break;
    case SIGWINCH:
      follow_size();
      break;
    case SIGTSTP:
      suspend(false);
      break;
    case SIGCONT:
      if (continued_count() != continues_seen_) resume();
      break;
    case SIGHUP:
      hang_up();
      break;
    case SIGTERM:
    case SIGINT:
    case SIGQUIT:
      if (status_) end_now_ = true;
      break;
    default:
      if (is_ending_signal(signal_number)) die(signal_number);
      break;
  }
}

void Bridge::reap() {
  if (pid_ <= 0 || status_) return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return;
  status_ = status;
  set_signalled_program(0);
  ended_at_ = Clock::now();
  keys_held_.clear();
}

void Bridge::hang_up() {
  keys_open_ = false;
  if (status_ || pid_ <= 0) {
    end_now_ = true;
    return;
  }
  signal_group(pid_, SIGHUP);
  signal_group(pid_, SIGCONT);
  if (!kill_at_) kill_at_ = Clock::now() + kHangUpGrace;
}

void Bridge::read_output() {
  const ssize_t n = read(master_, buffer_.get(), kReadSize);
  if (is_wait(n)) return;
  if (n <= 0) {
    output_open_ = false;  // EIO: every process has closed the program's terminal
    reap();                // (as SIGCHLD does, unless it was ignored at start)
    return;
  }
  const std::string_view bytes(buffer_.get(), static_cast<std::size_t>(n));
  log_.record("program ", bytes);
  show(relay_->show(bytes));
  relay_->remember();
}

void Bridge::read_keys() {
  char keys[4096];
  const ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
  if (is_wait(n)) return;
  if (n <= 0) {
    keys_open_ = false;
    if (keys_are_terminal_) {
      hang_up();
    } else if (keys_held_.empty()) {
      close(keys_fd_);  // the program sees where its keys end
      keys_fd_ = -1;
    }
    return;
  }
  std::string_view read_keys(keys, static_cast<std::size_t>(n));
  log_.record("keyboard", read_keys);
  if (asked_ && !probe_.settled()) {
    answers_.append(read_keys);
    probe_.take(answers_);
    if (probing_) return;  // the rest waits for the probe's end
    std::string answered;
    answered.swap(answers_);
    take_keys(answered);
    return;
  }
  take_keys(read_keys);
}

std::size_t Bridge::find_suspend_key(std::string_view keys) {
  constexpr char kCtrlZ = '\x1a';
  const cc_t last = suspend_modes_.c_cc[VSUSP];
  const bool may_suspend =
      keys.find(kCtrlZ) != std::string_view::npos ||
      (last != _POSIX_VDISABLE && keys.find(static_cast<char>(last)) != std::string_view::npos);
  if (!may_suspend || tcgetattr(master_, &suspend_modes_) != 0) return std::string_view::npos;
  const cc_t key = suspend_modes_.c_cc[VSUSP];
  if (!(suspend_modes_.c_lflag & ISIG) || key == _POSIX_VDISABLE) return std::string_view::npos;
  return keys.find(static_cast<char>(key));
}

void Bridge::take_keys(std::string_view keys) {
  if (keys.empty()) return;
  if (status_) {
    // The program has ended: Ctrl-C ends what is still shown of it.
    if (keys.find(kCtrlC) != std::string_view::npos) end_now_ = true;
    return;
  }
  if (keys_are_terminal_) {
    for (std::size_t at; (at = find_suspend_key(keys)) != std::string_view::npos;) {
      take_keys(keys.substr(0, at));
      keys.remove_prefix(at + 1);
      suspend(true);
    }
  }
  const KeysOut out = relay_->keys(keys);
  show(out.screen);
  if (keys_taken_) send(out.program);
}

void Bridge::show(std::string_view bytes) {
  if (bytes.empty() || !screen_ok_) return;
  if (screen_held_.empty() && !write_ready(STDOUT_FILENO, bytes)) {
    screen_ok_ = false;
    if (!screen_is_terminal_) screen_error_ = errno;
    screen_held_.clear();
    hang_up();
    return;
  }
  screen_held_.append(bytes);
}

void Bridge::flush_screen() {
  std::string held;
  held.swap(screen_held_);
  show(held);
}

void Bridge::drain_screen() {
  while (screen_ok_ && !screen_held_.empty()) {
    struct pollfd p {
      STDOUT_FILENO, POLLOUT, 0
    };
    poll(&p, 1, -1);
    flush_screen();
  }
}

void Bridge::send(std::string_view bytes) {
  if (bytes.empty() || keys_fd_ < 0) return;
  if (keys_held_.empty() && !write_ready(keys_fd_, bytes)) {
    // The program takes no more keys: from a pipe, they are read no more;
    // from a terminal, still for the suspend key and Ctrl-C.
    keys_taken_ = false;
    if (!keys_are_terminal_) keys_open_ = false;
    keys_held_.clear();
    return;
  }
  keys_held_.append(bytes);
}

void Bridge::flush_keys() {
  std::string held;
  held.swap(keys_held_);
  send(held);
  if (keys_held_.empty() && !keys_open_ && !keys_are_terminal_ && keys_fd_ >= 0) {
    close(keys_fd_);
    keys_fd_ = -1;
  }
}

void Bridge::suspend(bool whole_job) {
  if (relay_) show(relay_->farewell());
  drain_screen();
  yoji::TerminalSession::restore_active();
  struct sigaction stop {};
  struct sigaction before {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &before);
  // As the terminal driver would: the whole foreground job stops, so that
  // the shell gets the terminal back even when it waits for a parent of ours.
  if (whole_job) {
    kill(0, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
  sigaction(SIGTSTP, &before, nullptr);
  resume();
}

void Bridge::resume() {
  continues_seen_ = continued_count();
  // Continued in the background (as by kill %1 after a stop): the terminal's
  // modes are the shell's, and stay so.
  if (!in_foreground()) return;
  if (outer_) outer_->reapply();
  follow_size();
}

void Bridge::follow_size() {
  const Size outer = outer_size();
  const Size size = program_size(outer);
  if (!(size == size_)) {
    size_ = size;
    const struct winsize w = as_winsize(size_);
    ioctl(master_, TIOCSWINSZ, &w);
  }
  if (relay_) show(relay_->redraw(outer, size_));
}

}  // namespace sjis_term
