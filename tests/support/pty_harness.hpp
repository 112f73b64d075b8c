// SPDX-License-Identifier: MIT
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

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/pty.hpp"

namespace yoji::test {

using namespace std::chrono_literals;

class PtyProgram {
 public:
  // How the program holds its terminal.
  enum class Session {
    Controlling,     // its controlling terminal: Ctrl-C signals, a hang-up sends SIGHUP
    NotControlling,  // only its standard streams: a hang-up is only the end of input
    JobControl,      // a foreground job under a session leader, as from a shell: Ctrl-Z stops it
    Shell,           // as JobControl, and the shell takes the terminal back when the job stops
  };

  // Starts argv on a new 80x24 pseudo-terminal.
  explicit PtyProgram(std::vector<std::string> argv, Session session = Session::Controlling,
                      std::vector<std::string> env = {}) {
    PtyPair pty = open_pty(24, 80);
    master_ = pty.master;
    slave_ = pty.slave;
    initial_ = pty.initial;
    if (!pty.ok()) return;
    int pid_pipe[2];
    if (pipe2(pid_pipe, O_CLOEXEC) != 0) return;
    pid_ =
        start_on_pty(pty, std::move(argv), session != Session::NotControlling, std::move(env), [&] {
          close(pid_pipe[0]);
          if (session == Session::JobControl || session == Session::Shell) {
            run_as_job(pid_pipe[1], session == Session::Shell);
          }
          const pid_t self = getpid();
          if (write(pid_pipe[1], &self, sizeof self) != sizeof self) _exit(127);
        });
    close(pid_pipe[1]);
    if (read(pid_pipe[0], &program_pid_, sizeof program_pid_) != sizeof program_pid_)
      program_pid_ = -1;
    close(pid_pipe[0]);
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
  pid_t pid() const { return program_pid_; }

  // Writes bytes to the terminal as if typed.
  void send(std::string_view bytes) { write_all(master_, bytes); }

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

  // Sends a signal to the program itself.
  void signal(int signal_number) { kill(program_pid_, signal_number); }

  // Returns true once the program is stopped (Ctrl-Z) or, with stopped false,
  // running again, within the deadline.
  bool wait_stopped(bool stopped = true, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      if (is_stopped() == stopped) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      if (!read_some(10)) {
        struct timespec pause {
          0, 5'000'000
        };
        nanosleep(&pause, nullptr);
      }
    }
  }

  // Returns the terminal's foreground process group.
  pid_t foreground_group() const { return tcgetpgrp(master_); }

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
        struct timespec pause {
          0, 5'000'000
        };
        nanosleep(&pause, nullptr);  // no output to wait on: poll the child again shortly
      }
    }
    return status_;
  }

 private:
  // In the child on the terminal: this process stands for the shell and waits
  // for the program, which goes on from here as its foreground job; the
  // shell ends as the job ended. pid_out is closed in the shell.
  void run_as_job(int pid_out, bool take_back_on_stop) {
    const pid_t job = fork();
    if (job > 0) {
      close(pid_out);
      ::signal(SIGHUP, SIG_IGN);
      int status = 0;
      for (;;) {
        if (waitpid(job, &status, take_back_on_stop ? WUNTRACED : 0) < 0) continue;
        if (!WIFSTOPPED(status)) break;
        // The job has stopped: the shell takes the terminal back.
        ::signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(slave_, getpgrp());
      }
      if (WIFSIGNALED(status)) {
        ::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    setpgid(0, 0);
    ::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(slave_, getpgrp());
    ::signal(SIGTTOU, SIG_DFL);
  }

  // Returns true when the program's state in /proc is stopped.
  bool is_stopped() const {
    const std::string path = "/proc/" + std::to_string(program_pid_) + "/stat";
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    char buffer[512] = {};
    const std::size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    const std::string stat(buffer, n);
    const std::size_t close_paren = stat.rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < stat.size() &&
           (stat[close_paren + 2] == 'T' || stat[close_paren + 2] == 't');
  }

  // Reads what output is ready within timeout_ms; false when the output has ended.
  bool read_some(int timeout_ms) {
    std::string chunk;
    const Ready ready = read_ready(master_, timeout_ms, chunk);
    output_ += chunk;
    return ready != Ready::Ended;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;          // the process started: the program, or the shell of its job
  pid_t program_pid_ = -1;  // the program itself
  struct termios initial_ {};
  std::string output_;
  std::optional<int> status_;
};

// Returns true for the program's raw mode: keys one at a time.
inline bool is_raw(const struct termios& t) {
  return !(t.c_lflag & ICANON);
}

// Returns true when two sets of terminal modes agree on everything the program changes.
inline bool same_modes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// Expects the program to end with exit code 0 and the terminal's modes as before it.
inline void expect_ended_with_zero_and_restored(PtyProgram& program) {
  const auto status = program.wait_exit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(same_modes(program.modes(), program.initial_modes()));
}

}  // namespace yoji::test
