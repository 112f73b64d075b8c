// SPDX-License-Identifier: MIT
// The program on a pseudo-terminal: raw mode, echo, and the terminal's modes
// restored on every way out. The program on pipes and files in any state:
// non-blocking descriptors lose no byte, a long unfinished sequence is read
// in bounded steps.
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "codec/sjis.hpp"
#include "support/program_harness.hpp"
#include "support/pty_harness.hpp"

namespace yoji {
namespace {

using test::PtyProgram;

constexpr std::string_view kPromptText = sj<u8" 作業番号を入力して下さい。 ">;
const std::string kPrompt(kPromptText);

using test::expect_ended_with_zero_and_restored;
using test::is_raw;

TEST(Terminal, RawModeWithoutEchoAndWithSignals) {
  PtyProgram program({YOJI_PROGRAM});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.wait_for(kPrompt));
  ASSERT_TRUE(program.wait_for_modes(is_raw));
  const termios raw = program.modes();
  EXPECT_FALSE(raw.c_lflag & ECHO);
  EXPECT_TRUE(raw.c_lflag & ISIG);
  EXPECT_FALSE(raw.c_iflag & ICRNL);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  program.send("\x03");
  program.wait_exit();
}

TEST(Terminal, TheProgramEchoesTheKeyAtTheCursor) {
  PtyProgram program({YOJI_PROGRAM});
  ASSERT_TRUE(program.wait_for(kPrompt));
  program.send("3");
  // The echo, then the bell and the menu drawn again.
  ASSERT_TRUE(program.wait_for(kPrompt + "3\x07\x1b[2J"));
  ASSERT_TRUE(program.wait_for(kPrompt, program.output().find("3\x07") + 1));
  program.send("\r");
  ASSERT_TRUE(program.wait_for(kPrompt + "\r\x07"));
  program.send("\x03");
  program.wait_exit();
}

TEST(Terminal, AFunctionKeyOrADoubleByteCharacterIsOneWrongKeyWithoutEcho) {
  for (std::string key : {"\x1b[15~", "\x1b[2~", "\x1b[A", "\x1b[24~", "\x82\x50"}) {
    SCOPED_TRACE(key);
    PtyProgram program({YOJI_PROGRAM});
    ASSERT_TRUE(program.wait_for(kPrompt));
    program.send(key);
    // One bell and the menu drawn again; then "x" marks where the key's effects end.
    ASSERT_TRUE(program.wait_for(kPrompt + "\x07\x1b[2J"));
    const std::size_t redrawn = program.output().find(kPrompt + "\x07") + kPrompt.size();
    ASSERT_TRUE(program.wait_for(kPrompt, redrawn));
    program.send("x");
    ASSERT_TRUE(program.wait_for(kPrompt + "x\x07", redrawn));
    ASSERT_TRUE(program.wait_for(kPrompt, program.output().find(kPrompt + "x\x07", redrawn) + 1));
    EXPECT_EQ(program.count("\x07"), 2u);
    program.send("\x03");
    program.wait_exit();
  }
}

TEST(Terminal, CtrlCEndsWithZeroRestoresAndWritesNothingMore) {
  PtyProgram program({YOJI_PROGRAM});
  ASSERT_TRUE(program.wait_for(kPrompt));
  ASSERT_TRUE(program.wait_for_modes(is_raw));
  program.send("\x03");
  expect_ended_with_zero_and_restored(program);
  EXPECT_EQ(program.output().size(), program.output().find(kPrompt) + kPrompt.size());
}

TEST(Terminal, SigtermAndSighupRestoreAndEndByTheSignal) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    PtyProgram program({YOJI_PROGRAM});
    ASSERT_TRUE(program.wait_for(kPrompt));
    ASSERT_TRUE(program.wait_for_modes(is_raw));
    program.signal(signal_number);
    const auto status = program.wait_exit();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), signal_number);
    EXPECT_TRUE(test::same_modes(program.modes(), program.initial_modes()));
  }
}

TEST(Terminal, CtrlZRestoresAndStopsThenRawAgainOnContinue) {
  PtyProgram program({YOJI_PROGRAM}, PtyProgram::Session::JobControl);
  ASSERT_TRUE(program.wait_for(kPrompt));
  ASSERT_TRUE(program.wait_for_modes(is_raw));
  program.send("\x1a");
  ASSERT_TRUE(program.wait_stopped());
  EXPECT_TRUE(test::same_modes(program.modes(), program.initial_modes()));
  program.signal(SIGCONT);
  ASSERT_TRUE(program.wait_stopped(false));
  ASSERT_TRUE(program.wait_for_modes(is_raw));
  // Still at the menu, reading keys.
  const std::size_t mark = program.output().size();
  program.send("x");
  ASSERT_TRUE(program.wait_for(kPrompt, mark));
  program.send("\x03");
  expect_ended_with_zero_and_restored(program);
}

TEST(Terminal, AHangUpEndsTheProgram) {
  // As the session leader, or as a job of a shell that ignores the hang-up.
  for (const auto session : {PtyProgram::Session::Controlling, PtyProgram::Session::JobControl}) {
    SCOPED_TRACE(static_cast<int>(session));
    PtyProgram program({YOJI_PROGRAM}, session);
    ASSERT_TRUE(program.wait_for(kPrompt));
    ASSERT_TRUE(program.wait_for_modes(is_raw));
    program.hang_up();
    const auto status = program.wait_exit();
    ASSERT_TRUE(status) << "the program must end, not spin";
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGHUP);
  }
}

TEST(Terminal, EndOfInputEndsWithZero) {
  // Not the controlling terminal: the hang-up is only the end of input.
  PtyProgram program({YOJI_PROGRAM}, PtyProgram::Session::NotControlling);
  ASSERT_TRUE(program.wait_for(kPrompt));
  program.hang_up();
  const auto status = program.wait_exit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// ---------------------------------------------------------------------------
// The program on pipes and files

using namespace std::chrono_literals;

// The program with standard input from in and standard output into a pipe
// read here.
class PipedProgram {
 public:
  explicit PipedProgram(int in, bool non_blocking_output = false) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (non_blocking_output) fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(YOJI_PROGRAM), nullptr};
    if (posix_spawn(&pid_, YOJI_PROGRAM, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;
  ~PipedProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }

  // Returns true once needle has appeared in the output, reading it meanwhile;
  // false when the deadline passes or the output ends first.
  bool wait_for(std::string_view needle, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (output_.find(needle) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end || !read_some(end)) return false;
    }
    return true;
  }

  // Returns true once at least n bytes wait in the pipe unread, or the program
  // has ended; false when the deadline passes first.
  bool wait_unread(int n, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      int unread = 0;
      ioctl(out_, FIONREAD, &unread);
      if (unread >= n || ended()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      timespec pause{0, 1'000'000};
      nanosleep(&pause, nullptr);
    }
  }

  // Returns the exit code once the output has ended and the program with it;
  // nullopt when it did not end normally or the deadline passed first.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (read_some(end)) {
    }
    while (!ended()) {
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      timespec pause{0, 1'000'000};
      nanosleep(&pause, nullptr);
    }
    if (!WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
  }

  const std::string& output() const { return output_; }
  // Returns how many bytes the pipe holds at most.
  int capacity() const { return fcntl(out_, F_GETPIPE_SZ); }

 private:
  bool ended() {
    int status = 0;
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_.has_value();
  }

  // Reads what comes before end; false once the output has ended or end has passed.
  bool read_some(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
  std::optional<int> status_;
};

// Returns a descriptor of a file that holds bytes, read from its start.
int file_of(const std::string& bytes) {
  FILE* f = std::tmpfile();
  if (!f) return -1;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  const int fd = dup(fileno(f));
  std::fclose(f);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

TEST(Descriptors, ANonBlockingInputIsWaitedOnNotTakenAsItsEnd) {
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK);
  PipedProgram program(in[0]);
  close(in[0]);
  // The preface, then nothing to read while the writer stays open.
  ASSERT_EQ(write(in[1], "1", 1), 1);
  ASSERT_TRUE(program.wait_for(sj<u8" メニューに戻る m とキーイン">));
  ASSERT_EQ(write(in[1], "m0m", 3), 3);
  close(in[1]);
  EXPECT_EQ(program.wait_exit(), 0);
  // The menu, the preface, the menu, the afterword, as recorded, and the screen cleared.
  const std::string expected = test::menu_pass() + test::recorded_without_menu("preface") +
                               test::menu_pass() + test::recorded_without_menu("afterword") +
                               "\x1b[2J";
  EXPECT_TRUE(program.output() == expected) << test::first_difference(expected, program.output());
}

TEST(Descriptors, ANonBlockingOutputLosesNoByte) {
  // Far more screens than a pipe holds, read only once the pipe is full.
  const std::string keys = std::string(1000, 'x') + "0m";
  const int in = file_of(keys);
  ASSERT_GE(in, 0);
  PipedProgram program(in, true);
  close(in);
  // Full: every page of the pipe taken, all but the last one whole.
  const int page = 4096;
  ASSERT_TRUE(program.wait_unread(program.capacity() > page ? program.capacity() - page : 1));
  EXPECT_EQ(program.wait_exit(), 0);
  // The menu after 1000 rejected keys, the afterword, and the screen cleared.
  const std::string expected =
      test::menu_after_rejected_keys(1000) + test::recorded_without_menu("afterword") + "\x1b[2J";
  ASSERT_GT(expected.size(), 128u * 1024);
  EXPECT_EQ(program.output(), expected);
}

TEST(Descriptors, AMegabyteOfUnfinishedSequenceIsReadInBoundedSteps) {
  // ESC [ and a megabyte of digits in the sex field: the unfinished sequence
  // is given up, and the digits after it fill the line as typed digits would.
  const std::string rest = "\r1\r3\r116.0\r26.7\r  \r0m";
  const int in = file_of("2\x1b[" + std::string(1 << 20, '1') + rest);
  ASSERT_GE(in, 0);
  PipedProgram program(in);
  close(in);
  EXPECT_EQ(program.wait_exit(20s), 0) << "the program must end well within the deadline";
  EXPECT_EQ(program.output(), test::run_keys("2" + std::string(124, '1') + rest).output);
}

}  // namespace
}  // namespace yoji
