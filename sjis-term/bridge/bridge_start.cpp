// SPDX-License-Identifier: MIT
// The bridge's start and end: the program's terminal, the program, the
// probe, and what the terminal is left with.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "sjis-term/bridge/bridge.hpp"
#include "sjis-term/bridge/bridge_loop.hpp"
#include "sjis-term/bridge/outer_size.hpp"
#include "sjis-term/bridge/signals.hpp"

namespace sjis_term {

namespace {

// How long the terminal may take to answer the probe.
constexpr std::chrono::milliseconds kProbeTimeout{250};
// The most read at once from either side.
constexpr std::size_t kReadSize = 65536;

// Returns the exit code for a wait status.
int exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// Writes all of bytes to fd, waiting on it; false when it fails.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      struct pollfd p {
        fd, POLLOUT, 0
      };
      poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int Bridge::run(const std::vector<std::string>& argv) {
  try {
    if (const int e = launcher_.check(argv); e != 0) {
      std::fprintf(stderr, "sjis-term: cannot run %s: %s\n", argv[0].c_str(), std::strerror(e));
      return start_failure_code(e);
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(kReadSize);
    screen_held_.reserve(kReadSize);
    if (!install_signal_handlers()) {
      std::fprintf(stderr, "sjis-term: %s\n", std::strerror(errno));
      return 1;
    }
    keys_are_terminal_ = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &outer_modes_) == 0;
    screen_is_terminal_ = isatty(STDOUT_FILENO) != 0;
    if (const auto failed = start_program(argv)) return *failed;
  } catch (const std::bad_alloc&) {
    std::fputs("sjis-term: out of memory\n", stderr);
    return 1;
  }
  // The program runs: from here on the outer terminal is raw.
  if (keys_are_terminal_) outer_.emplace(STDIN_FILENO, yoji::RawMode::Bytes);
  controlling_ = keys_are_terminal_ && tcgetpgrp(STDIN_FILENO) >= 0;
  set_screen_is_terminal(screen_is_terminal_);
  asked_ = !options_.ambiguous && keys_are_terminal_ && screen_is_terminal_;
  if (asked_) write_all(STDOUT_FILENO, kProbe);
  // What the program writes meanwhile waits until the answer is in.
  probing_ = true;
  probe_until_ = Clock::now() + kProbeTimeout;
  if (!asked_) end_probe();
  try {
    loop();
  } catch (const std::bad_alloc&) {
    screen_ok_ = false;
    yoji::TerminalSession::restore_active();
    std::fputs("sjis-term: out of memory\n", stderr);
    signal_group(pid_, SIGHUP);
    signal_group(pid_, SIGCONT);
    return 1;
  }
  return finish();
}

std::optional<int> Bridge::start_program(const std::vector<std::string>& argv) {
  const auto fail = [&](const char* what, int e) {
    std::fprintf(stderr, "sjis-term: %s: %s\n", what, std::strerror(e));
    return 1;
  };
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname(master_) == nullptr) {
    return fail("no pseudo-terminal", errno);
  }
  ProgramTerminal terminal;
  terminal.slave_name = ptsname(master_);
  size_ = program_size(outer_size());
  const struct winsize size = as_winsize(size_);
  ioctl(master_, TIOCSWINSZ, &size);
  // The program's terminal gets the outer terminal's modes before it starts.
  // (Open until the program has it, so that it never reports its end before.)
  terminal.slave = open(terminal.slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal.slave < 0) return fail("cannot open the program's terminal", errno);
  if (keys_are_terminal_) tcsetattr(terminal.slave, TCSANOW, &outer_modes_);
  // Keys from a pipe or file reach the program through a pipe, so that it
  // sees where they end; keys from a terminal through its terminal.
  int keys_pipe[2] = {-1, -1};
  if (!keys_are_terminal_ && pipe2(keys_pipe, O_CLOEXEC) != 0) {
    const int e = errno;
    close(terminal.slave);
    return fail("no pipe for the keys", e);
  }
  keys_fd_ = keys_are_terminal_ ? master_ : keys_pipe[1];
  if (keys_fd_ != master_) fcntl(keys_fd_, F_SETFL, fcntl(keys_fd_, F_GETFL) | O_NONBLOCK);
  terminal.keys_in = keys_pipe[0];
  terminal.highest_fd = std::max(
      {terminal.slave, master_, highest_signal_events_fd(), keys_pipe[0], keys_pipe[1], log_.fd()});
  // A signal to end by that came first: the program is not started.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  int e = 0;
  if (early_end_signal() == 0) {
    e = launcher_.launch(argv, terminal, pid_);
    if (e == 0) set_signalled_program(pid_);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(terminal.slave);
  if (keys_pipe[0] >= 0) close(keys_pipe[0]);
  if (e != 0) {
    pid_ = -1;
    std::fprintf(stderr, "sjis-term: cannot run %s: %s\n", argv[0].c_str(), std::strerror(e));
    return start_failure_code(e);
  }
  if (pid_ <= 0) end_by(early_end_signal());
  return std::nullopt;
}

void Bridge::end_probe() {
  probing_ = false;
  if (asked_) show(kProbeErase);
  const Ambiguous ambiguous =
      options_.ambiguous.value_or(probe_.ambiguous().value_or(Ambiguous::Narrow));
  relay_.emplace(ambiguous, options_.colors, screen_is_terminal_, size_);
  show(relay_->start(outer_size()));
  for (const int signal_number : deferred_) handle(signal_number);
  deferred_.clear();
  std::string typed_ahead;
  typed_ahead.swap(answers_);
  log_.record("keyboard", typed_ahead);
  take_keys(typed_ahead);
}

int Bridge::finish() {
  const bool foreground = in_foreground();
  if (relay_ && foreground) show(relay_->finish());
  if (foreground) drain_screen();
  yoji::TerminalSession::restore_active();
  outer_.reset();
  if (keys_fd_ >= 0 && keys_fd_ != master_) close(keys_fd_);
  if (master_ >= 0) close(master_);
  keys_fd_ = master_ = -1;
  if (screen_error_ != 0) {
    std::fprintf(stderr, "%.*s: cannot write the screen: %s\n", static_cast<int>(name_.size()),
                 name_.data(), std::strerror(screen_error_));
    return 1;
  }
  return status_ ? exit_code(*status_) : 1;
}

void Bridge::die(int signal_number) {
  finish();
  end_by(signal_number);
}

bool Bridge::in_foreground() const {
  if (!outer_ || !outer_->active() || !controlling_) return true;
  return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

int run_bridge(const Options& options, const std::vector<std::string>& argv, Launcher& launcher,
               std::string_view name) {
  RawLog log(options.log_path);
  if (!log.error().empty()) {
    std::fprintf(stderr, "sjis-term: cannot write the log %s: %s\n", options.log_path.c_str(),
                 log.error().c_str());
    return 1;
  }
  Bridge bridge(options, log, launcher, name);
  return bridge.run(argv);
}

}  // namespace sjis_term
