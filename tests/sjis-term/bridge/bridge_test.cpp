// SPDX-License-Identifier: MIT
// sjis-term end to end: the program through the real bridge on a
// pseudo-terminal, its screens read from a UTF-8 terminal as a person sees
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

#include "sjis-term/outer_terminal.hpp"

namespace sjis_term {
namespace {

using namespace std::chrono_literals;
using test::kMenuPrompt;
using test::OuterTerminal;
using test::Reports;

// The menu's five lines: row, column, text.
struct Placed {
  int row;
  int col;
  std::string_view text;
};
constexpr Placed kMenu[] = {
    {4, 5, " 幼児の「肥満」と「やせ」の新基準 "},
    {7, 10, " 1 まえがき "},
    {9, 10, " 2 幼児の身長と体重の入力・判定 "},
    {11, 10, " 0 終了 "},
    {15, 20, kMenuPrompt},
};

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// Returns true when the menu's lines stand at their places and every other cell is blank.
bool shows_menu(const OuterTerminal& t) {
  for (int row = 1; row <= 24; ++row) {
    const Placed* line = nullptr;
    for (const auto& l : kMenu) {
      if (l.row == row) line = &l;
    }
    if (line == nullptr) {
      if (t.row_text(row) != blanks(80)) return false;
      continue;
    }
    const int width = static_cast<int>(OuterTerminal::display_width(line->text));
    const int after = line->col + width;
    if (t.text_at(row, 1, line->col - 1) != blanks(line->col - 1) ||
        t.text_at(row, line->col, width) != line->text ||
        t.text_at(row, after, 81 - after) != blanks(81 - after)) {
      return false;
    }
  }
  return true;
}

// Returns true when the terminal's modes are again those it had before the command started.
bool restored(const OuterTerminal& t) {
  const termios now = t.modes();
  const termios& before = t.initial_modes();
  return now.c_iflag == before.c_iflag && now.c_oflag == before.c_oflag &&
         now.c_lflag == before.c_lflag && now.c_cflag == before.c_cflag &&
         now.c_cc[VMIN] == before.c_cc[VMIN] && now.c_cc[VTIME] == before.c_cc[VTIME];
}

std::vector<std::string> bridge(std::vector<std::string> args) {
  args.insert(args.begin(), SJIS_TERM);
  return args;
}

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

// Returns what is wrong with the star frame around rows 1 to 23 and columns
// 1 to 78, or "" when it is whole. Columns top_text.first to top_text.second
// of row 1 (and bottom_text of row 23) hold a text written over the side.
std::string frame_fault(const OuterTerminal& t, std::pair<int, int> top_text,
                        std::pair<int, int> bottom_text = {0, -1}) {
  for (const int row : {1, 23}) {
    for (const int col : {1, 77}) {
      if (t.text_at(row, col, 2) != "☆ ")
        return "corner at " + std::to_string(row) + "," + std::to_string(col);
    }
    const auto text = row == 1 ? top_text : bottom_text;
    for (int col = 3; col <= 76; ++col) {
      if (col >= text.first && col <= text.second) continue;
      if (t.text_at(row, col, 1) != "─")
        return "side at " + std::to_string(row) + "," + std::to_string(col);
    }
  }
  for (int row = 2; row <= 22; ++row) {
    if (t.text_at(row, 1, 2) != "│ " || t.text_at(row, 77, 2) != "│ ")
      return "side of row " + std::to_string(row) + ": " + t.row_text(row);
  }
  return "";
}

// Waits for text at (row, col), then types keys.
void answer(OuterTerminal& t, int row, int col, std::string_view text, std::string_view keys) {
  ASSERT_TRUE(t.wait_for_text(row, col, text)) << t.row_text(row);
  t.type(keys);
}

TEST(Bridge, TheJudgementRunLooksAsDrawn) {
  OuterTerminal t(bridge({YOJI_PROGRAM}));
  ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
  t.type("2");
  // The banner: its frame, with the title over the top side from column 10.
  ASSERT_TRUE(t.wait_for_text(1, 10, "幼児の「肥満」と「やせ」の簡易判定"));
  ASSERT_TRUE(t.wait_for_text(21, 19, "（注）← キーで訂正,リターン・キーでＯＫ"));
  EXPECT_EQ(frame_fault(t, {10, 43}), "");
  EXPECT_EQ(t.text_at(4, 10, 58), "      ■■      ■■    ■■■■■■    ■■      ■■                  ");
  EXPECT_EQ(t.text_at(7, 49, 11), "FOR INFANT.");
  answer(t, 19, 28, "番号をどうぞ－－＞（  ） ", "1\r");
  answer(t, 17, 28, " お歳をどうぞ－－＞（  ） 歳", "3\r");
  ASSERT_TRUE(t.wait_for_text(19, 29, " 身長の入力(㌢)-->(     )CM"));
  EXPECT_EQ(t.cursor(), std::make_pair(19, 48));
  t.type("116.0\r");
  // The weight prompt: 0x87 0x00 keeps its two columns.
  ASSERT_TRUE(t.wait_for_text(17, 28, " 体重の入力(〓)---->(     )KG"));
  EXPECT_EQ(t.text_at(17, 42, 1), ")");
  EXPECT_EQ(t.text_at(17, 48, 1), "(");
  EXPECT_EQ(t.text_at(17, 54, 1), ")");
  EXPECT_EQ(t.cursor(), std::make_pair(17, 50));
  t.type("26.7\r");
  answer(t, 18, 16, "RET して下さい。", "x");
  answer(t, 21, 10, "RETキーを押して下さい。", "x");
  // The result of a boy of 116.0 cm and 26.7 kg, and the medical line.
  ASSERT_TRUE(t.wait_for_text(10, 10, " 身長116.0 cmのお子さんの体重 26.7kgは太り過ぎています。"));
  ASSERT_TRUE(t.wait_for_text(15, 12, " 医療機関での診察が必要 !! "));
  answer(t, 21, 16, "RETキーを押して下さい。", "\r");
  ASSERT_TRUE(t.wait_until([&] { return shows_menu(t); }));
  t.type("\x03");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Bridge, ThePagesLookAsDrawn) {
  OuterTerminal t(bridge({YOJI_PROGRAM}));
  ASSERT_TRUE(t.wait_for_text(15, 20, kMenuPrompt));
  t.type("1");
  // The preface: its frame whole, the prompt over the bottom side.
  ASSERT_TRUE(t.wait_for_text(23, 10, " メニューに戻る m とキーイン"));
  ASSERT_TRUE(t.wait_for_text(2, 15, " 幼児の「肥満」と「やせ」の判定 "));
  EXPECT_EQ(frame_fault(t, {0, -1}, {10, 37}), "");
  EXPECT_EQ(t.cursor(), std::make_pair(23, 38));
  t.type("m");
  ASSERT_TRUE(t.wait_until([&] { return shows_menu(t); }));
  t.type("0");
  // The afterword: the title over the top side; "m" ends the program.
  ASSERT_TRUE(t.wait_for_text(22, 10, " m と入力してＭＳ－ＤＯＳに戻る "));
  ASSERT_TRUE(t.wait_for_text(1, 10, "あとがき"));
  EXPECT_EQ(frame_fault(t, {10, 17}), "");
  EXPECT_EQ(t.cursor(), std::make_pair(22, 42));
  t.type("m");
  EXPECT_EQ(t.wait_exit(), 0);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(t.row_text(row), blanks(80)) << row;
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

// Returns argv that runs command with /bin/sh.
std::vector<std::string> shell(const std::string& command) {
  return {"/bin/sh", "-c", command};
}

const std::string kBridge = std::string(SJIS_TERM) + " " + YOJI_PROGRAM;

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

TEST(BridgeScreen, BelowEightyByTwentyFourANoticeAndBackTheSameScreen) {
  OuterTerminal t(bridge({YOJI_PROGRAM}));
  ASSERT_TRUE(t.wait_until([&] { return shows_menu(t); }));
  const std::string before = t.snapshot();
  t.resize(20, 60);
  ASSERT_TRUE(t.wait_until([&] {
    return t.text_at(1, 1, 39) == "この画面には 80×24 以上の端末が必要です" &&
           t.text_at(2, 1, 38) == "(80x24 needed, this terminal is 60x20)";
  })) << t.row_text(1);
  t.resize(24, 80);
  ASSERT_TRUE(t.wait_until([&] { return t.snapshot() == before; }))
      << t.snapshot() << "\nagainst what was\n"
      << before;
  t.type("\x03");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(BridgeScreen, EveryEndLeavesTheDefaultAttributeOnABlankLine) {
  struct Case {
    std::string name;
    std::vector<std::string> argv;
    std::string keys;  // typed at the menu, then the end
    std::pair<int, int> cursor;
  };
  const Case cases[] = {
      {"0m", bridge({YOJI_PROGRAM}), "0m", {1, 1}},
      {"Ctrl-C at the menu", bridge({YOJI_PROGRAM}), "\x03", {16, 1}},
      {"the end of input", shell("printf 1 | " + kBridge), "", {24, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OuterTerminal t(c.argv);
    if (!c.keys.empty()) {
      ASSERT_TRUE(t.wait_until([&] { return shows_menu(t); }));
      for (const char key : c.keys) {
        if (key == 'm') {
          ASSERT_TRUE(t.wait_for_text(22, 10, " m と入力してＭＳ－ＤＯＳに戻る "));
        }
        t.type(std::string(1, key));
      }
    }
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(t.default_pen());
    EXPECT_EQ(t.cursor(), c.cursor);
    EXPECT_TRUE(t.blank_row(t.cursor().first)) << t.row_text(t.cursor().first);
    EXPECT_TRUE(restored(t));
  }
}

TEST(BridgeScreen, TheConsolesColoursUnlessTheTerminalsAreAskedFor) {
  for (const bool console : {true, false}) {
    OuterTerminal t(console ? bridge({YOJI_PROGRAM}) : bridge({"--colors=terminal", YOJI_PROGRAM}));
    ASSERT_TRUE(t.wait_until([&] { return shows_menu(t); }));
    for (int row = 1; row <= 24; ++row) {
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(t.screen().style_at(row, col).background, console ? 0 : -1) << row << "," << col;
      }
    }
    t.type("\x03");
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

}  // namespace
}  // namespace sjis_term
