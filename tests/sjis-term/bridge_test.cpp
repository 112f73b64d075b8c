// sjis-term end to end: the program through the real bridge on a
// pseudo-terminal, its screens read from a UTF-8 terminal as a person sees
// them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "outer_terminal.hpp"

namespace sjis_term {
namespace {

using test::OuterTerminal;
using test::Reports;

constexpr std::string_view kMenuPrompt = " 作業番号を入力して下さい。 ";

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
  };
  for (const auto& c : cases) {
    OuterTerminal t(bridge(c.program));
    EXPECT_EQ(t.wait_exit(), c.code) << c.program.back();
    EXPECT_TRUE(restored(t)) << c.program.back();
  }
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

TEST(Bridge, AsksTheTerminalHowWideAmbiguousCharactersAre) {
  struct Case {
    Reports reports;
    std::vector<std::string> options;
    std::string_view shown;  // columns 1 to 3 as the terminal (one cell per ☆) shows them
  };
  const Case cases[] = {
      {Reports::Answer, {}, "☆ X"},                    // narrow: padded
      {Reports::AnswerWide, {}, "☆X "},                // wide: the star alone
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
  OuterTerminal t(bridge({"/bin/sh", "-c", "stty size; read x; stty size"}), Reports::Answer, 30,
                  100);
  ASSERT_TRUE(t.wait_until([&] { return t.shows("30 100"); }));
  t.resize(40, 120);
  t.type("\r");
  ASSERT_TRUE(t.wait_until([&] { return t.shows("40 120"); }));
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
  const auto [out, code] =
      output_of(std::string("printf '\\201\\231\\206\\243\\206\\245\\207\\000|' | ") + SJIS_TERM +
                " --filter");
  EXPECT_EQ(code, 0);
  const std::string_view expected("☆ ──│ 〓\0|", sizeof("☆ ──│ 〓\0|") - 1);
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace sjis_term
