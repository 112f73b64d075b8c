// SPDX-License-Identifier: MIT
// sjis-term end to end, the screens as a person sees them: the judgement
// run and the pages with their frames, the notice of a small terminal, the
// default attribute at every end, and the console's colours.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "sjis-term/bridge/bridge_harness.hpp"

namespace sjis_term {
namespace {

using namespace std::chrono_literals;
using test::blanks;
using test::bridge;
using test::kBridge;
using test::kMenuPrompt;
using test::OuterTerminal;
using test::restored;
using test::shell;
using test::shows_menu;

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
