// SPDX-License-Identifier: MIT
// sjis-term end to end, the keys and the size: a full-width digit as two
// bytes, the outer size followed, the raw log, keys and screens through
// pipes, and a pipe of keys read with back pressure.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "sjis-term/bridge/bridge_harness.hpp"

namespace sjis_term {
namespace {

using namespace std::chrono_literals;
using test::bridge;
using test::kMenuPrompt;
using test::OuterTerminal;
using test::Reports;
using test::shows_menu;

TEST(Bridge, AFullWidthDigitReachesTheProgramAsTwoBytes) {
  OuterTerminal t(bridge({YOJI_PROGRAM}));
  ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
  t.type("１");
  // On a terminal its two bytes are one wrong key: the bell, and the menu drawn again.
  ASSERT_TRUE(t.wait_until([&] { return t.bells() == 1; }));
  // One more wrong key marks where the digit's effects end.
  t.type("x");
  ASSERT_TRUE(t.wait_until([&] { return t.bells() >= 2 && shows_menu(t); }));
  t.type("\x03");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(t.bells(), 2);
}

TEST(Bridge, TheProgramsTerminalHasTheOuterSizeAndFollowsIt) {
  OuterTerminal t(bridge({"/bin/sh", "-c", "stty size; while read x; do stty size; done"}),
                  Reports::Answer, 30, 100);
  ASSERT_TRUE(t.wait_until([&] { return t.shows("30 100"); }));
  // The new size reaches the program's terminal when the bridge has taken
  // the SIGWINCH, which a line typed at once may overtake: each Return asks again.
  t.resize(40, 120);
  int asked = 0;
  ASSERT_TRUE(t.wait_until([&] {
    if (asked++ % 5 == 0) t.type("\r");
    return t.shows("40 120");
  }));
  t.type("\x04");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Bridge, LogsTheRawStreamsWhenAsked) {
  char path[] = "/tmp/sjis-term-log-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    OuterTerminal t(bridge({std::string("--log=") + path, YOJI_PROGRAM}));
    ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
    t.type("１");
    ASSERT_TRUE(t.wait_until([&] { return t.bells() == 1; }));
    t.type("\x03");
    EXPECT_EQ(t.wait_exit(), 0);
  }
  std::ifstream in(path);
  std::stringstream log;
  log << in.rdbuf();
  std::remove(path);
  EXPECT_NE(log.str().find("keyboard \\xef\\xbc\\x91\n"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("program  \\x1b[2J"), std::string::npos);
  EXPECT_NE(log.str().find("\\x07\\x1b[2J"),
            std::string::npos);  // the bell, then the menu drawn again
}

// Returns what command writes to standard output, and its exit code.
std::pair<std::string, int> output_of(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::size_t count(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
    ++n;
  return n;
}

TEST(Bridge, KeysFromAPipeAreConvertedAndEndWhereThePipeEnds) {
  // ‹１› in UTF-8: two wrong keys for the menu, then the end of input ends the program.
  const auto [out, code] =
      output_of(std::string("printf '\\357\\274\\221' | ") + SJIS_TERM + " " + YOJI_PROGRAM);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(count(out, kMenuPrompt), 3u) << out;
  EXPECT_EQ(count(out, "\x07"), 2u);
}

TEST(Bridge, FilterConvertsAPipe) {
  const std::string_view converted("☆ ──│ 〓\0|", sizeof("☆ ──│ 〓\0|") - 1);
  const std::string input = "printf '\\201\\231\\206\\243\\206\\245\\207\\000|\\033[0m' | ";
  const auto [out, code] = output_of(input + SJIS_TERM + " --filter");
  EXPECT_EQ(code, 0);
  // The console's colours: white on black from the start and after a reset.
  EXPECT_EQ(out, std::string("\x1b[0;37;40m") + std::string(converted) + "\x1b[0;37;40m");
  const auto [own, own_code] = output_of(input + SJIS_TERM + " --filter --colors=terminal");
  EXPECT_EQ(own_code, 0);
  EXPECT_EQ(own, std::string(converted) + "\x1b[0m");
}

TEST(BridgeLifecycle, ALogFifoWithNoReaderIsRefusedAtOnce) {
  char dir[] = "/tmp/sjis-term-fifo-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fifo = std::string(dir) + "/log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  OuterTerminal t(bridge({"--log=" + fifo, "/bin/true"}));
  EXPECT_EQ(t.wait_exit(2s), 1);
  EXPECT_TRUE(t.shows("cannot write the log")) << t.row_text(1);
  EXPECT_TRUE(t.shows("FIFO")) << t.row_text(2);
  std::filesystem::remove_all(dir);
}

TEST(BridgeLifecycle, KeysFromAPipeAreReadWithBackPressure) {
  // head -c 200M /dev/zero | sjis-term sleep 3, on a terminal: the peak
  // memory of the bridge (with the sleep it waited for).
  const int outer = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(outer, 0);
  ASSERT_EQ(grantpt(outer), 0);
  ASSERT_EQ(unlockpt(outer), 0);
  const int screen = open(ptsname(outer), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(screen, 0);
  int zeros[2];
  ASSERT_EQ(pipe2(zeros, O_CLOEXEC), 0);
  const pid_t head = fork();
  if (head == 0) {
    dup2(zeros[1], STDOUT_FILENO);
    execlp("head", "head", "-c", "200M", "/dev/zero", static_cast<char*>(nullptr));
    _exit(127);
  }
  const pid_t bridge = fork();
  if (bridge == 0) {
    dup2(zeros[0], STDIN_FILENO);
    dup2(screen, STDOUT_FILENO);
    execl(SJIS_TERM, SJIS_TERM, "sleep", "3", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(zeros[0]);
  close(zeros[1]);
  int status = 0;
  struct rusage usage {};
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  pid_t ended = 0;
  while ((ended = wait4(bridge, &status, WNOHANG, &usage)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    struct pollfd p {
      outer, POLLIN, 0
    };
    if (poll(&p, 1, 50) > 0) {
      char buffer[4096];
      [[maybe_unused]] const ssize_t n = read(outer, buffer, sizeof buffer);
    }
  }
  if (ended == 0) kill(bridge, SIGKILL);
  kill(head, SIGKILL);
  waitpid(head, nullptr, 0);
  close(screen);
  close(outer);
  ASSERT_EQ(ended, bridge) << "still running";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_LT(usage.ru_maxrss, 16 * 1024) << "kilobytes at the peak";
}

}  // namespace
}  // namespace sjis_term
