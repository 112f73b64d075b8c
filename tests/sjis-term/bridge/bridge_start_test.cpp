// SPDX-License-Identifier: MIT
// sjis-term end to end, its start: the menu in its place, the probe of the
// terminal's width of ambiguous characters, the program beside it started
// as on its own, and where the bridge stands aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sjis-term/bridge/bridge_harness.hpp"

namespace sjis_term {
namespace {

using namespace std::chrono_literals;
using test::bridge;
using test::OuterTerminal;
using test::Reports;
using test::shows_menu;

TEST(Bridge, TheMenuStandsAtItsRowsAndColumns) {
  OuterTerminal t(bridge({YOJI_PROGRAM}));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_until([&] { return shows_menu(t); })) << t.row_text(4) << "\n"
                                                           << t.row_text(15);
  // The key is echoed where the prompt ends.
  EXPECT_EQ(t.cursor(), std::make_pair(15, 48));
  EXPECT_EQ(t.bells(), 0);
  t.type("\x03");
  EXPECT_EQ(t.wait_exit(), 0);
}

// A program that writes ☆ and then X: X shows where the star's two cells end.
const std::vector<std::string> kStarThenX = {"/bin/sh", "-c", "printf '\\201\\231X'"};

TEST(BridgeProbe, AsksTheTerminalHowWideAmbiguousCharactersAre) {
  struct Case {
    Reports reports;
    std::vector<std::string> options;
    std::string_view shown;  // columns 1 to 3 as the terminal (one cell per ☆) shows them
  };
  const Case cases[] = {
      {Reports::Answer, {}, "☆ X"},                    // narrow: padded
      {Reports::AnswerWide, {}, "☆X "},                // wide: the star alone
      {Reports::AttributesOnly, {}, "☆ X"},            // no position: narrow
      {Reports::Ignore, {}, "☆ X"},                    // no answer: narrow
      {Reports::Answer, {"--ambiguous=wide"}, "☆X "},  // the option wins
      {Reports::AnswerWide, {"--ambiguous=narrow"}, "☆ X"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), kStarThenX.begin(), kStarThenX.end());
    OuterTerminal t(bridge(args), c.reports);
    ASSERT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.text_at(1, 1, 3), c.shown) << static_cast<int>(c.reports);
  }
}

TEST(BridgeProbe, TheAnswersNeverReachTheProgram) {
  for (const Reports reports :
       {Reports::Answer, Reports::AnswerWide, Reports::AttributesOnly, Reports::Ignore}) {
    // Keys typed before the answers come are the program's all the same.
    OuterTerminal t(bridge({"/bin/sh", "-c", "read line; echo \"got:$line.\""}), reports);
    t.type("early");
    ASSERT_TRUE(t.wait_until([&] { return t.received().find("\x1b[c") != std::string::npos; }));
    t.type(" late\r");
    ASSERT_TRUE(t.wait_until([&] { return t.shows("got:early late."); }))
        << static_cast<int>(reports) << ": " << t.row_text(1) << "|" << t.row_text(2);
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

// Returns the text of /proc/PID/FILE.
std::string proc_file(pid_t pid, const std::string& file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Returns the lines of /proc/PID/status that a program's start sets: its
// name and its blocked, ignored and handled signals (but under a sanitizer,
// whose runtime takes the faults of each program it starts).
std::string start_state(pid_t pid) {
  std::istringstream status(proc_file(pid, "status"));
  std::string line;
  std::string state;
  while (std::getline(status, line)) {
    const bool handled = line.starts_with("SigCgt:");
    if (line.starts_with("Name:") || line.starts_with("SigBlk:") || line.starts_with("SigIgn:") ||
        (handled && !kSanitized)) {
      state += line + "\n";
    }
  }
  return state;
}

// Returns the open descriptors of pid, each as "N -> what it names".
std::vector<std::string> descriptors(pid_t pid) {
  std::vector<std::string> found;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    found.push_back(entry.path().filename().string() + " -> " +
                    std::filesystem::read_symlink(entry.path()).string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Bridge, TheProgramBesideItStartsAsItWouldOnItsOwn) {
  // The bridge runs that program from its own copy of the code, in a forked
  // process: what the program finds must be what an exec would have left,
  // also with signals ignored from the start (as under nohup) that the bridge
  // would otherwise handle: the resize and a real-time signal.
  for (const std::string ignored : {"", "WINCH 40"}) {
    SCOPED_TRACE("ignored: " + ignored);
    const auto started = [&](std::vector<std::string> argv) {
      if (ignored.empty()) return argv;
      argv.insert(argv.begin(), {"/bin/sh", "-c", "trap '' " + ignored + "; exec \"$0\" \"$@\""});
      return argv;
    };
    OuterTerminal direct(started({YOJI_PROGRAM}));
    OuterTerminal bridged(started(bridge({YOJI_PROGRAM})));
    // (Its screen is Shift-JIS there: it has drawn the menu when the end of the
    // prompt, "下さい。", has come.)
    ASSERT_TRUE(direct.wait_until([&] {
      return direct.received().find("\x89\xba\x82\xb3\x82\xa2\x81\x42") != std::string::npos;
    }));
    ASSERT_TRUE(bridged.wait_until([&] { return shows_menu(bridged); }));
    const std::vector<pid_t> children = yoji::test::children(bridged.pid());
    ASSERT_FALSE(children.empty());
    const pid_t program = children[0];
    // (Once each waits for a key: while it writes, it holds SIGPIPE back.)
    ASSERT_TRUE(direct.wait_until([&] { return yoji::test::waits_in_read(direct.pid()); }));
    ASSERT_TRUE(bridged.wait_until([&] { return yoji::test::waits_in_read(program); }));
    EXPECT_EQ(start_state(program), start_state(direct.pid()));
    if (!ignored.empty()) {
      const std::string status = proc_file(program, "status");
      const std::size_t at = status.find("SigIgn:");
      ASSERT_NE(at, std::string::npos);
      const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
      EXPECT_TRUE(mask & (1ULL << (SIGWINCH - 1)));
      EXPECT_TRUE(mask & (1ULL << (40 - 1)));
    }
    // Its standard streams are its own terminal, and nothing of the bridge's is
    // open: the rest are those that both inherit from this test.
    auto streams = descriptors(program);
    auto direct_streams = descriptors(direct.pid());
    const auto is_standard = [](const std::string& fd) { return fd[0] <= '2' && fd[1] == ' '; };
    const auto rest = std::stable_partition(streams.begin(), streams.end(), is_standard);
    const auto direct_rest =
        std::stable_partition(direct_streams.begin(), direct_streams.end(), is_standard);
    EXPECT_EQ(std::vector<std::string>(rest, streams.end()),
              std::vector<std::string>(direct_rest, direct_streams.end()));
    streams.erase(rest, streams.end());
    ASSERT_EQ(streams.size(), 3U) << testing::PrintToString(streams);
    const std::string terminal = streams[0].substr(streams[0].find(" -> ") + 4);
    EXPECT_TRUE(terminal.starts_with("/dev/pts/")) << terminal;
    EXPECT_EQ(streams, (std::vector<std::string>{"0 -> " + terminal, "1 -> " + terminal,
                                                 "2 -> " + terminal}));
    EXPECT_NE(direct_streams[0], streams[0]);
    // It leads a session of its own.
    EXPECT_EQ(getsid(program), program);
    bridged.type("\x03");
    direct.type("\x03");
    EXPECT_EQ(bridged.wait_exit(), 0);
    EXPECT_EQ(direct.wait_exit(), 0);
  }
}

TEST(Bridge, RunsTheProgramDirectlyInsideAnotherBridge) {
  OuterTerminal t(bridge(kStarThenX), Reports::Answer, 24, 80, {"SJIS_TERM=1"});
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(t.received(), "\x81\x99X");
}

TEST(Bridge, RunsTheProgramDirectlyWhenTheLocaleIsShiftJis) {
  char dir[] = "/tmp/sjis-term-locale-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string command =
      std::string("localedef -c -f SHIFT_JIS -i ja_JP ") + dir + "/ja_JP.SJIS >/dev/null 2>&1";
  [[maybe_unused]] const int made = std::system(command.c_str());
  const bool have_locale = access((std::string(dir) + "/ja_JP.SJIS/LC_CTYPE").c_str(), R_OK) == 0;
  if (have_locale) {
    OuterTerminal t(bridge(kStarThenX), Reports::Answer, 24, 80,
                    {std::string("LOCPATH=") + dir, "LC_ALL=ja_JP.SJIS"});
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.received(), "\x81\x99X");
  }
  std::filesystem::remove_all(dir);
  if (!have_locale) GTEST_SKIP() << "localedef cannot make a Shift-JIS locale here";
}

}  // namespace
}  // namespace sjis_term
