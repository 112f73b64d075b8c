// SPDX-License-Identifier: MIT
// sjis-term where it used to fail: a slow reader, a full disk, a
// non-blocking input, a stopped job ended from the background, a huge
// terminal, too little memory, SIGPIPE from outside, keys typed while the
// size notice shows, and the last output of a program on a loaded host.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sjis-term/outer_terminal.hpp"

namespace sjis_term {
namespace {

using namespace std::chrono_literals;
using test::kMenuPrompt;
using test::OuterTerminal;
using test::Reports;

// What a command said and how it ended.
struct Ran {
  std::string out;
  std::string err;
  int code;
};

// Returns what /bin/sh -c command writes on its standard output and error, and its exit code.
Ran run(const std::string& command) {
  char path[] = "/tmp/sjis-term-err-XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  FILE* pipe = popen(("{ " + command + "; } 2>" + path).c_str(), "r");
  Ran ran{"", "", -1};
  if (pipe == nullptr) return ran;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.out.append(buffer, n);
  const int status = pclose(pipe);
  ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(path);
  std::stringstream err;
  err << in.rdbuf();
  ran.err = err.str();
  std::remove(path);
  return ran;
}

const std::string kSjisTerm = SJIS_TERM;
// A program that writes 300,000 x and a last line at once, then ends.
const std::string kMuch = " /bin/sh -c 'head -c 300000 /dev/zero | tr \"\\\\000\" x; echo END'";
// What the program's terminal makes of it: every x, then END and CR LF.
const std::string kMuchShown = std::string(300000, 'x') + "END\r\n";

TEST(BridgeRobustness, ASlowReaderGetsEveryByte) {
  // The relay and the filter, each read by a reader that starts late.
  const Ran relayed =
      run(kSjisTerm + " --colors=terminal" + kMuch + " </dev/null | (sleep 0.5; cat)");
  EXPECT_EQ(relayed.code, 0);
  EXPECT_EQ(relayed.out.size(), kMuchShown.size());
  EXPECT_TRUE(relayed.out == kMuchShown);
  const Ran filtered = run("head -c 300000 /dev/zero | tr '\\000' x | " + kSjisTerm +
                           " --filter --colors=terminal | (sleep 0.5; cat)");
  EXPECT_EQ(filtered.code, 0);
  EXPECT_TRUE(filtered.out == std::string(300000, 'x'));
  // The program's run as the adversarial run had it: the same bytes as for a fast reader.
  const std::string keys = "printf '2\\r100\\r16\\r1\\r1\\r\\r\\r\\r0m' | ";
  const Ran fast = run(keys + kSjisTerm + " " + YOJI_PROGRAM);
  const Ran slow = run(keys + kSjisTerm + " " + YOJI_PROGRAM + " | (sleep 0.5; cat)");
  EXPECT_EQ(slow.code, 0);
  EXPECT_GT(fast.out.size(), 3000u);
  EXPECT_EQ(slow.out.size(), fast.out.size());
}

TEST(BridgeRobustness, AFullDiskOrAGoneReaderEndsWithOneAndTheMessage) {
  struct Case {
    std::string command;
    std::string says;
  };
  const Case cases[] = {
      {kSjisTerm + kMuch + " </dev/null >/dev/full",
       "sjis-term: cannot write the screen: No space left on device\n"},
      {"head -c 100000 /dev/zero | " + kSjisTerm + " --filter >/dev/full",
       "sjis-term: cannot write the screen: No space left on device\n"},
      {"(" + kSjisTerm + kMuch + " </dev/null; echo $? >&2) | head -c 10 >/dev/null",
       "sjis-term: cannot write the screen: Broken pipe\n1\n"},
      {"(head -c 1000000 /dev/zero | " + kSjisTerm + " --filter; echo $? >&2) | head -c 10",
       "sjis-term: cannot write the screen: Broken pipe\n1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Ran ran = run(c.command);
    EXPECT_EQ(ran.err, c.says);
    if (c.command.find("head -c 10") == std::string::npos) {
      EXPECT_EQ(ran.code, 1);
    }
  }
}

TEST(BridgeRobustness, ANonBlockingInputIsWaitedFor) {
  // The keys come a moment after the start, on a descriptor set non-blocking.
  const std::string late_input =
      "(sleep 0.3; printf 'hello') | python3 -c 'import os, sys; os.set_blocking(0, False); "
      "os.execv(sys.argv[1], sys.argv[1:])' ";
  const Ran relayed = run(late_input + kSjisTerm + " /bin/sh -c 'wc -c'");
  EXPECT_EQ(relayed.code, 0);
  EXPECT_EQ(relayed.out, "\x1b[0;37;40m5\r\n");
  const Ran filtered = run(late_input + kSjisTerm + " --filter --colors=terminal");
  EXPECT_EQ(filtered.code, 0);
  EXPECT_EQ(filtered.out, "hello");
}

TEST(BridgeRobustness, KillOnAStoppedJobEndsItWithoutStoppingItAgain) {
  // The bridge is the job: stopped again, the shell would report it again and wait.
  OuterTerminal t({kSjisTerm, YOJI_PROGRAM}, Reports::Answer, 24, 80, {}, test::Session::Shell);
  ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
  t.type("\x1a");
  ASSERT_TRUE(t.wait_until([&] { return t.shows(test::kStoppedLine); }));
  const termios stopped = t.modes();
  t.type("kill %1\r");
  const auto code = t.wait_exit(5s);
  ASSERT_TRUE(code) << "still running";
  EXPECT_EQ(*code, 128 + SIGTERM);
  EXPECT_EQ(t.modes().c_lflag, stopped.c_lflag);
}

TEST(BridgeRobustness, AHugeTerminalGetsABoundedScreen) {
  yoji::test::PtyPair pty = yoji::test::open_pty(65535, 65535);
  ASSERT_TRUE(pty.ok());
  const pid_t pid = yoji::test::start_on_pty(pty, {kSjisTerm, "/bin/sh", "-c", "stty size"}, true,
                                             {"LANG=C.UTF-8"}, [] {});
  ASSERT_GT(pid, 0);
  close(pty.slave);
  pty.slave = -1;
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  int status = 0;
  struct rusage usage {};
  pid_t ended = 0;
  while ((ended = wait4(pid, &status, WNOHANG, &usage)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::string chunk;
    if (yoji::test::read_ready(pty.master, 20, chunk) == yoji::test::Ready::Data) out += chunk;
  }
  if (ended == 0) kill(pid, SIGKILL);
  yoji::test::close_pty(pty);
  ASSERT_EQ(ended, pid) << "still running";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // At most 120 rows of 400 columns.
  EXPECT_NE(out.find("120 400"), std::string::npos) << out.substr(0, 200);
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "kilobytes at the peak";
}

TEST(BridgeRobustness, TooLittleMemoryIsSaidBeforeTheModesChange) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow takes more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer's shadow takes more address space than the limit";
#endif
#endif
  // With too little address space, either the program runs, or one line
  // says why the bridge cannot start it, and the terminal is as it was.
  OuterTerminal t({"/bin/sh", "-c",
                   "ulimit -v 16000; " + kSjisTerm + " " + YOJI_PROGRAM + " 2>/tmp/sjis-term-v; " +
                       "echo \"code $?\"; cat /tmp/sjis-term-v; rm -f /tmp/sjis-term-v"});
  ASSERT_TRUE(t.wait_until(
      [&] { return t.received().find("code ") != std::string::npos || t.shows(kMenuPrompt); }));
  if (t.shows(kMenuPrompt)) {
    t.type("\x03");
    EXPECT_EQ(t.wait_exit(), 0);
    return;
  }
  EXPECT_EQ(t.wait_exit(), 0);
  const std::string& said = t.received();
  EXPECT_TRUE(said.find("code 1\r\nsjis-term: ") != std::string::npos ||
              said.find("code 126\r\nsjis-term: ") != std::string::npos)
      << said;
  EXPECT_EQ(t.received().find("\x1b[6n"), std::string::npos) << "the probe went out";
}

TEST(BridgeRobustness, NoProcessForTheProgramIsSaidBeforeTheModesChange) {
  // One process at most for the user (root's limit is not enforced: as nobody then).
  const std::string as_user =
      getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  OuterTerminal t(
      {"/bin/sh", "-c",
       as_user + "prlimit --nproc=1 " + kSjisTerm + " " + YOJI_PROGRAM + "; echo \"code $?\""},
      Reports::Answer, 24, 80,
      // (A sanitizer's leak check at the exit needs a process of its own.)
      {"ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(t.wait_until([&] { return t.received().find("code ") != std::string::npos; }));
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_NE(t.received().find("sjis-term: cannot run " + std::string(YOJI_PROGRAM) +
                              ": Resource temporarily unavailable\r\ncode 126"),
            std::string::npos)
      << t.received();
  EXPECT_EQ(t.received().find("\x1b[6n"), std::string::npos) << "the probe went out";
  EXPECT_EQ(t.modes().c_lflag, t.initial_modes().c_lflag);
}

TEST(BridgeRobustness, SigpipeFromOutsideEndsItAfterRestoring) {
  OuterTerminal t({kSjisTerm, YOJI_PROGRAM});
  ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
  t.signal(SIGPIPE);
  const auto code = t.wait_exit(5s);
  ASSERT_TRUE(code) << "still running";
  EXPECT_EQ(*code, 128 + SIGPIPE);
  const termios now = t.modes();
  EXPECT_EQ(now.c_lflag, t.initial_modes().c_lflag);
  EXPECT_EQ(now.c_oflag, t.initial_modes().c_oflag);
}

TEST(BridgeRobustness, KeysAreHeldWithTheBellWhileTheNoticeShows) {
  OuterTerminal t({kSjisTerm, YOJI_PROGRAM});
  ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
  const std::string before = t.snapshot();
  t.resize(20, 70);
  ASSERT_TRUE(t.wait_until(
      [&] { return t.text_at(2, 1, 38) == "(80x24 needed, this terminal is 70x20)"; }));
  // 0 then m would end the program unseen.
  t.type("0");
  ASSERT_TRUE(t.wait_until([&] { return t.bells() == 1; }));
  t.type("m");
  ASSERT_TRUE(t.wait_until([&] { return t.bells() == 2; }));
  t.resize(24, 80);
  ASSERT_TRUE(t.wait_until([&] { return t.snapshot() == before; })) << t.snapshot();
  t.type("\x03");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(BridgeRobustness, TheLastOutputIsShownEveryTimeOnABusyHost) {
  std::vector<pid_t> busy;
  for (int i = 0; i < 20; ++i) {
    const pid_t p = fork();
    if (p == 0) {
      volatile unsigned long spun = 0;
      for (;;) spun = spun + 1;
    }
    busy.push_back(p);
  }
  // On a terminal, and through a pipe.
  int shown = 0;
  int piped = 0;
  for (int i = 0; i < 200; ++i) {
    OuterTerminal t({kSjisTerm, "/bin/echo", "last"});
    if (t.wait_exit() == 0 && t.shows("last")) ++shown;
    const Ran ran = run(kSjisTerm + " --colors=terminal /bin/echo last </dev/null");
    if (ran.out == "last\r\n" && ran.code == 0) ++piped;
  }
  for (const pid_t p : busy) kill(p, SIGKILL);
  for (const pid_t p : busy) waitpid(p, nullptr, 0);
  EXPECT_EQ(shown, 200);
  EXPECT_EQ(piped, 200);
}

}  // namespace
}  // namespace sjis_term
