// SPDX-License-Identifier: MIT
// sjis-term end to end, its end: Ctrl-C, signals, the program's exit code,
// every way out with the terminal restored, and Ctrl-Z with fg.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sjis-term/bridge/bridge_harness.hpp"

namespace sjis_term {
namespace {

using namespace std::chrono_literals;
using test::bridge;
using test::kBridge;
using test::kMenuPrompt;
using test::OuterTerminal;
using test::Reports;
using test::restored;
using test::shell;
using test::shows_menu;

TEST(Bridge, CtrlCEndsTheProgramAndRestoresTheTerminal) {
  OuterTerminal t(bridge({YOJI_PROGRAM}));
  ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
  ASSERT_TRUE(t.wait_until([&] { return !(t.modes().c_lflag & ICANON); }));
  const termios raw = t.modes();
  EXPECT_FALSE(raw.c_lflag & (ECHO | ISIG));
  EXPECT_FALSE(raw.c_oflag & OPOST);
  t.type("\x03");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_TRUE(restored(t));
}

TEST(Bridge, ASignalToTheBridgeEndsTheProgramAndRestoresTheTerminal) {
  OuterTerminal t(bridge({YOJI_PROGRAM}));
  ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
  ASSERT_TRUE(t.wait_until([&] { return !(t.modes().c_lflag & ICANON); }));
  t.signal(SIGTERM);
  EXPECT_EQ(t.wait_exit(), 128 + SIGTERM);
  EXPECT_TRUE(restored(t));
}

TEST(Bridge, EndsWithTheProgramsExitCode) {
  struct Case {
    std::vector<std::string> program;
    int code;
  };
  const Case cases[] = {
      {{"/bin/sh", "-c", "exit 3"}, 3},
      {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      {{"/nonexistent/program"}, 127},
      {{"/dev/null"}, 126},
  };
  for (const auto& c : cases) {
    OuterTerminal t(bridge(c.program));
    EXPECT_EQ(t.wait_exit(), c.code) << c.program.back();
    EXPECT_TRUE(restored(t)) << c.program.back();
    if (c.code == 126 || c.code == 127) {
      // Found out before anything is asked of the terminal, and said in its own modes.
      EXPECT_EQ(t.received().find("\x1b[6n"), std::string::npos);
      EXPECT_TRUE(t.shows("sjis-term: cannot run " + c.program[0])) << t.row_text(1);
      EXPECT_EQ(t.cursor().second, 1) << "a line ended by the terminal's own CR-LF";
    }
  }
}

// Returns the text of file, or "" when it cannot be read.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BridgeLifecycle, EveryWayOutEndsPromptlyWithTheTerminalRestored) {
  char dir[] = "/tmp/sjis-term-lifecycle-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string got = std::string(dir) + "/got";
  // A child that closes its output and then reads a line.
  const std::string reader = "/bin/sh -c 'exec >&- 2>&-; read line; echo \"$line\" > " + got + "'";
  // What the test does once the command runs.
  enum class Act { Nothing, CtrlC, TypeLine, HangUp, AfterProbeHangUp, AfterProbeTerm, Signal };
  struct Row {
    std::string name;
    std::vector<std::string> argv;
    Act act;
    std::optional<int> code;  // nullopt: whatever the program's own end
    Reports reports = Reports::Answer;
    int signal_number = 0;
    std::chrono::milliseconds grace{0};  // the time the bridge is meant to give first
  };
  const std::vector<Row> rows = {
      {"<&-", shell("exec " + kBridge + " <&-"), Act::Nothing, 0},
      {"<&- >&-", shell("exec " + kBridge + " <&- >&-"), Act::Nothing, 0},
      {"2>&-", shell("exec " + kBridge + " 2>&-"), Act::CtrlC, 0},
      {"a hang-up with a child that ignores it",
       bridge({"/bin/sh", "-c", "trap '' HUP; echo ready; while :; do sleep 1; done"}), Act::HangUp,
       128 + SIGKILL, Reports::Answer, 0, 2000ms},
      {"a hang-up during the probe", bridge({YOJI_PROGRAM}), Act::AfterProbeHangUp, std::nullopt,
       Reports::Ignore},
      {"SIGTERM during the probe", bridge({YOJI_PROGRAM}), Act::AfterProbeTerm, 128 + SIGTERM,
       Reports::Ignore},
      // The grandchild outlives the hang-up of the program's terminal at its
      // end, and writes more often than the quiet spell the bridge waits
      // for; what it writes is relayed for a second at most.
      {"a grandchild that keeps writing",
       bridge({"/bin/sh", "-c", "trap '' HUP; (while echo y; do sleep 0.05; done) & echo ready"}),
       Act::Nothing, 0, Reports::Answer, 0, 1000ms},
      {"a child that closes its output but reads keys",
       shell(std::string(SJIS_TERM) + " " + reader), Act::TypeLine, 0},
      {"the same with keys from a pipe",
       shell("(sleep 0.2; printf 'from a pipe\\n') | " + std::string(SJIS_TERM) + " " + reader),
       Act::Nothing, 0},
      {"SIGUSR1", shell("ulimit -c 0; exec " + kBridge), Act::Signal, 128 + SIGUSR1,
       Reports::Answer, SIGUSR1},
      {"SIGALRM", shell("ulimit -c 0; exec " + kBridge), Act::Signal, 128 + SIGALRM,
       Reports::Answer, SIGALRM},
      {"SIGXCPU", shell("ulimit -c 0; exec " + kBridge), Act::Signal, 128 + SIGXCPU,
       Reports::Answer, SIGXCPU},
  };
  // Each row on its own: an ASSERT ends only its row.
  auto run = [&](const Row& row) {
    SCOPED_TRACE(row.name);
    std::remove(got.c_str());
    // (Without a sanitizer's leak check at each exit, which on a loaded
    // machine can take longer than the time a way out is given.)
    OuterTerminal t(row.argv, row.reports, 24, 80, {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(t.started());
    const bool probed_first = row.act == Act::AfterProbeHangUp || row.act == Act::AfterProbeTerm;
    if (probed_first) {
      ASSERT_TRUE(t.wait_until([&] { return t.received().find("\x1b[c") != std::string::npos; }));
    }
    switch (row.act) {
      case Act::CtrlC:
      case Act::Signal:
        ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
        if (row.act == Act::CtrlC) {
          t.type("\x03");
        } else {
          t.signal(row.signal_number);
        }
        break;
      case Act::TypeLine:
        t.type("typed\r");
        break;
      case Act::HangUp:
        ASSERT_TRUE(t.wait_until([&] { return t.shows("ready"); }));
        t.hang_up();
        break;
      case Act::AfterProbeHangUp:
        t.hang_up();
        break;
      case Act::AfterProbeTerm:
        t.signal(SIGTERM);
        break;
      case Act::Nothing:
        break;
    }
    const auto code = t.wait_exit(row.grace + 2s);
    ASSERT_TRUE(code) << "still running";
    if (row.code) {
      EXPECT_EQ(*code, *row.code);
    }
    if (row.act != Act::HangUp && row.act != Act::AfterProbeHangUp) {
      EXPECT_TRUE(restored(t));
    }
    if (row.argv.back().find(got) != std::string::npos) {
      EXPECT_EQ(file_text(got), row.act == Act::TypeLine ? "typed\n" : "from a pipe\n");
    }
  };
  for (const auto& row : rows) run(row);
  std::filesystem::remove_all(dir);
}

TEST(BridgeJobControl, CtrlZStopsTheWholeJobAndFgRepaintsTheScreen) {
  // As under make run: the bridge is a child of the shell's job, not the job itself.
  OuterTerminal t(shell(kBridge + "; :"), Reports::Answer, 24, 80, {}, test::Session::Shell);
  ASSERT_TRUE(t.wait_until([&] { return shows_menu(t); }));
  const std::string before = t.snapshot();
  t.type("\x1a");
  ASSERT_TRUE(t.wait_until([&] { return t.shows(test::kStoppedLine); }));
  EXPECT_TRUE(restored(t));
  EXPECT_TRUE(t.default_pen());
  t.type("fg\r");
  ASSERT_TRUE(t.wait_until([&] { return t.snapshot() == before; }))
      << t.snapshot() << "\nagainst what was\n"
      << before;
  ASSERT_TRUE(t.wait_until([&] { return !(t.modes().c_lflag & ICANON); }));
  // The program goes on where it was: its menu takes a key.
  t.type("1");
  ASSERT_TRUE(t.wait_for_text(23, 10, " メニューに戻る m とキーイン"));
  t.type("\x03");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_TRUE(restored(t));
}

}  // namespace
}  // namespace sjis_term
