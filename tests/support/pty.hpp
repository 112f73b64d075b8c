// SPDX-License-Identifier: MIT
// A pseudo-terminal for tests: open one of a given size, start a command on
// it in a session of its own, write to it and read what is ready. The
// program harness (pty_harness.hpp) and sjis-term's user terminal
// (sjis-term/outer_terminal.hpp) both start their commands through here.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace yoji::test {

// Both ends of a pseudo-terminal and its modes when it was opened.
struct PtyPair {
  int master = -1;
  int slave = -1;
  std::string slave_name;
  struct termios initial {};
  bool ok() const { return master >= 0 && slave >= 0; }
};

// Sets the window size of the terminal of fd to rows x cols.
inline void set_window_size(int fd, int rows, int cols) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(fd, TIOCSWINSZ, &size);
}

// Returns a new pseudo-terminal of rows x cols, both ends close-on-exec and
// neither the caller's controlling terminal; !ok() when none could be opened.
inline PtyPair open_pty(int rows, int cols) {
  PtyPair pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) return pty;
  pty.slave_name = ptsname(pty.master);
  pty.slave = open(pty.slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave < 0) return pty;
  set_window_size(pty.master, rows, cols);
  tcgetattr(pty.slave, &pty.initial);
  return pty;
}

// Closes both ends that are still open.
inline void close_pty(PtyPair& pty) {
  if (pty.master >= 0) close(pty.master);
  if (pty.slave >= 0) close(pty.slave);
  pty.master = -1;
  pty.slave = -1;
}

// Starts argv in a child on the terminal: a new session, the terminal as its
// controlling terminal when controlling is set, then setup() (which may fork
// or set the environment), the terminal as standard input, output and error,
// the NAME=value settings of env, and exec. Returns the child's pid, or -1.
template <typename Setup>
pid_t start_on_pty(const PtyPair& pty, std::vector<std::string> argv, bool controlling,
                   std::vector<std::string> env, Setup setup) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  close(pty.master);
  setsid();
  if (controlling) ioctl(pty.slave, TIOCSCTTY, 0);
  setup();
  dup2(pty.slave, 0);
  dup2(pty.slave, 1);
  dup2(pty.slave, 2);
  for (auto& e : env) putenv(e.data());
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Writes all of bytes to fd; stops early when fd takes nothing more.
inline void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// What a read of the terminal found.
enum class Ready { Data, Timeout, Ended };

// Reads what fd has ready within timeout_ms into chunk (replacing it);
// Ended when fd is closed, hung up or fails.
inline Ready read_ready(int fd, int timeout_ms, std::string& chunk) {
  chunk.clear();
  if (fd < 0) return Ready::Ended;
  struct pollfd p {
    fd, POLLIN, 0
  };
  const int ready = poll(&p, 1, timeout_ms);
  if (ready == 0) return Ready::Timeout;
  if (ready < 0) return Ready::Ended;
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return Ready::Ended;
  chunk.assign(buffer, static_cast<std::size_t>(n));
  return Ready::Data;
}

}  // namespace yoji::test
