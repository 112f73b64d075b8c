// SPDX-License-Identifier: MIT
// Many entry-and-judgement runs in one process: memory and stack depth stay
// the same however many runs follow one another.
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

#include "shell/program.hpp"
#include "support/proc.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji {
namespace {

// The keys of one run: a boy of 3, 116.0 cm, 26.7 kg, two keys, Return.
const std::string kRun = "21\r3\r116.0\r26.7\r  \r";

// Keys from a repeated run; records the deepest stack at any wait.
class RepeatedRuns : public InputSource {
 public:
  explicit RepeatedRuns(std::size_t runs) : left_(runs * kRun.size()) {}
  ReadResult read_byte(int) override {
    char here = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&here);
    lowest_ = std::min(lowest_, address);
    if (left_ == 0) return {ReadResult::Kind::End};
    const char c = kRun[next_++ % kRun.size()];
    --left_;
    return {ReadResult::Kind::Byte, static_cast<std::uint8_t>(c)};
  }
  bool is_terminal() const override { return false; }
  void discard_typed_ahead() override {}
  std::uintptr_t lowest() const { return lowest_; }

 private:
  std::size_t left_;
  std::size_t next_ = 0;
  std::uintptr_t lowest_ = UINTPTR_MAX;
};

class DiscardingSink : public OutputSink {
 public:
  void write(std::string_view bytes) override { size += bytes.size(); }
  std::size_t size = 0;
};

struct InMemoryRuns {
  std::uintptr_t lowest_stack_address;  // the deepest stack at any wait
  std::size_t output_size;              // the bytes written
};

// Returns what a program of the given runs does, in memory.
InMemoryRuns run_in_memory(std::size_t runs) {
  RepeatedRuns input(runs);
  DiscardingSink sink;
  Console console(sink);
  Keyboard keyboard(input, console);
  run_program(console, keyboard);
  return {input.lowest(), sink.size};
}

TEST(Soak, StackDepthDoesNotGrowWithRuns) {
  EXPECT_EQ(run_in_memory(1000).lowest_stack_address, run_in_memory(1).lowest_stack_address);
}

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
  const std::size_t menu = run_in_memory(0).output_size;
  const std::size_t run = run_in_memory(1).output_size - menu;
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
