// Runs a program on a pseudo-terminal for tests: send keys, wait for output
// with a deadline, look at the terminal's modes, end it by signal or hang-up.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yoji::test {

using namespace std::chrono_literals;

class PtyProgram {
 public:
  // Starts argv on a new 80x24 pseudo-terminal. With controlling, the
  // terminal is the program's controlling terminal (Ctrl-C and Ctrl-Z send
  // signals; a hang-up sends SIGHUP).
  explicit PtyProgram(std::vector<std::string> argv, bool controlling = true,
                      std::vector<std::string> env = {}) {
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &initial_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      setsid();
      if (controlling) ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      if (slave_ > 2) close(slave_);
      for (auto& e : env) putenv(e.data());
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;
  ~PtyProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Writes bytes to the terminal as if typed.
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Returns true once needle has appeared in the output at or after offset
  // `from`; false when the deadline passes first or the output ends.
  bool wait_for(std::string_view needle, std::size_t from = 0,
                std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      if (output_.size() >= from && output_.find(needle, from) != std::string::npos) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
    }
  }

  // Returns the count of times needle occurs in the output so far.
  std::size_t count(std::string_view needle) const {
    std::size_t n = 0;
    for (std::size_t at = output_.find(needle); at != std::string::npos;
         at = output_.find(needle, at + needle.size()))
      ++n;
    return n;
  }

  const std::string& output() const { return output_; }

  // Returns the terminal's modes now, and as they were before the program started.
  struct termios modes() const {
    struct termios t {};
    tcgetattr(slave_, &t);
    return t;
  }
  const struct termios& initial_modes() const { return initial_; }

  // Returns true once the terminal's modes satisfy pred, within the deadline.
  template <typename Pred>
  bool wait_for_modes(Pred pred, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred(modes())) {
      if (std::chrono::steady_clock::now() >= end) return false;
      read_some(10);
    }
    return true;
  }

  void signal(int signal_number) { kill(pid_, signal_number); }

  // Closes the terminal's master side: the program's terminal hangs up.
  void hang_up() {
    close(slave_);
    slave_ = -1;
    close(master_);
    master_ = -1;
  }

  // Returns the wait status once the program has ended, reading its output
  // meanwhile; nullopt when the deadline passes first.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!status_) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG | WUNTRACED);
      if (r == pid_ && !WIFSTOPPED(status)) {
        status_ = status;
        break;
      }
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      if (master_ < 0 || !read_some(10)) {
        struct timespec pause {0, 5'000'000};
        nanosleep(&pause, nullptr);  // no output to wait on: poll the child again shortly
      }
    }
    return status_;
  }

  // Returns true once the program is stopped (Ctrl-Z), within the deadline.
  bool wait_stopped(std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status)) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      if (!read_some(10)) {
        struct timespec pause {0, 5'000'000};
        nanosleep(&pause, nullptr);
      }
    }
  }

 private:
  // Reads what output is ready within timeout_ms; false when the output has ended.
  bool read_some(int timeout_ms) {
    if (master_ < 0) return false;
    struct pollfd p {master_, POLLIN, 0};
    const int ready = poll(&p, 1, timeout_ms);
    if (ready <= 0) return ready == 0;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  struct termios initial_ {};
  std::string output_;
  std::optional<int> status_;
};

// Returns true when two sets of terminal modes agree on everything the program changes.
inline bool same_modes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace yoji::test
