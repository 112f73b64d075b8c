// SPDX-License-Identifier: MIT
// Many entry-and-judgement runs in the program as built: its memory and
// stack stay the same however many runs follow one another. The stack depth
// of the loop in memory is the shell's (tests/shell/program_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixtures.hpp"
#include "support/proc.hpp"

namespace yoji {
namespace {

// The keys of one run, as recorded in tests/sessions/entry-run: a boy of 3,
// 116.0 cm, 26.7 kg, two keys, Return.
const std::string kRun = "21\r3\r116.0\r26.7\rab\r";

// The real program reading keys from a pipe and writing to another.
class PipedProgram {
 public:
  PipedProgram() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]), close(in[1]), close(out[0]), close(out[1]);
      execl(YOJI_PROGRAM, YOJI_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    keys_ = in[1];
    screen_ = out[0];
  }
  ~PipedProgram() {
    if (keys_ >= 0) close(keys_);
    if (screen_ >= 0) close(screen_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

  // Sends the keys of runs and reads the output until `total` bytes have come,
  // so that the program then waits at the menu.
  bool feed(std::size_t runs, std::size_t total) {
    std::string keys;
    keys.reserve(runs * kRun.size());
    for (std::size_t i = 0; i < runs; ++i) keys += kRun;
    std::size_t sent = 0;
    std::vector<char> buffer(1 << 16);
    while (read_ < total) {
      struct pollfd fds[2] = {{screen_, POLLIN, 0}, {sent < keys.size() ? keys_ : -1, POLLOUT, 0}};
      if (poll(fds, 2, 10000) <= 0) return false;
      if (fds[1].revents & POLLOUT) {
        const ssize_t n =
            write(keys_, keys.data() + sent, std::min<std::size_t>(keys.size() - sent, 4096));
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
      }
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(screen_, buffer.data(), buffer.size());
        if (n <= 0) return false;
        read_ += static_cast<std::size_t>(n);
      }
    }
    return read_ == total && sent == keys.size();
  }

  // Ends the input; returns the exit status.
  int finish() {
    close(keys_);
    keys_ = -1;
    char buffer[4096];
    while (read(screen_, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
  int screen_ = -1;
  std::size_t read_ = 0;
};

TEST(Soak, PeakMemoryAfter100000RunsIsThatAfter100) {
  // The bytes of the menu, and of one run with the menu after it, as recorded.
  ASSERT_EQ(test::session_keys("entry-run"), kRun);
  const std::size_t menu = test::menu_pass().size();
  const std::size_t run = test::session_bytes("entry-run").size() - menu;
  PipedProgram program;
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.feed(100, menu + 100 * run));
  const long peak_100 = test::status_field(program.pid(), "VmHWM");
  const long stack_100 = test::status_field(program.pid(), "VmStk");
  ASSERT_TRUE(program.feed(99900, menu + 100000 * run));
  EXPECT_EQ(test::status_field(program.pid(), "VmHWM"), peak_100);
  EXPECT_EQ(test::status_field(program.pid(), "VmStk"), stack_100);
  const int status = program.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace yoji
