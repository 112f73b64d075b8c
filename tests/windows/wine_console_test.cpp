// SPDX-License-Identifier: MIT
// The Windows program on wine's console, on a pseudo-terminal: the real
// Win32 calls of the front end (modes, key events, WriteConsoleW, the width
// probe), where the fake console stands in for them elsewhere. wine's console
// draws its own screen buffer on the terminal, so the output is looked at
// for texts, not compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/pty_harness.hpp"

namespace yoji::test {
namespace {

// The program under wine on a new 80x24 pseudo-terminal, once it has asked
// how wide ☆ is and been told one cell, and has drawn the main menu.
class WineConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(YOJI_WINDOWS_PROGRAM)) {
      GTEST_SKIP() << "no Windows build at " << YOJI_WINDOWS_PROGRAM << " (make windows makes it)";
    }
    program_.emplace(
        std::vector<std::string>{YOJI_WINE_RUN, YOJI_WINE_PREFIX, YOJI_WINDOWS_PROGRAM},
        PtyProgram::Session::Controlling,
        // wine's console writes in the character set of the locale: a UTF-8 one,
        // whatever the locale of the test's caller.
        std::vector<std::string>{"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
    ASSERT_TRUE(program_->started());
    // The first start of wine may make its prefix first.
    ASSERT_TRUE(program_->wait_for("\x1b[6n", 0, 300s));
    program_->send("\x1b[1;2R");
    ASSERT_TRUE(program_->wait_for("まえがき", 0, 30s)) << program_->output();
  }

  // Sends keys, then waits for text to appear after them.
  void type(std::string_view keys, std::string_view text) {
    const std::size_t from = program_->output().size();
    program_->send(keys);
    ASSERT_TRUE(program_->wait_for(text, from, 30s)) << "after " << keys << ":\n"
                                                     << program_->output().substr(from);
  }

  std::optional<PtyProgram> program_;
};

TEST_F(WineConsole, RunsFromTheMenuToTheEnd) {
  type("0", "あいまい解析");
  program_->send("m");
  expect_ended_with_zero_and_restored(*program_);
}

TEST_F(WineConsole, EditsAFieldWithAFullWidthCharacterBackspaceAndLeftThenCtrlCEnds) {
  type("2", "番号をどうぞ");
  type("１", "１");
  // Backspace takes the full-width character, ← the "3": the answer is "1".
  type(
      "\x7f"
      "3\x1b[D1\r",
      "お歳をどうぞ");
  program_->send("\x03");
  expect_ended_with_zero_and_restored(*program_);
}

// yoji-judge.exe with its output and messages on wine's console, whose code
// page is the OEM one (437 here): it shows them in UTF-8 for the run, in
// whole characters, and exits with 0.
TEST(WineConsoleJudge, ShowsOneChildAndAClassListsMessagesInJapanese) {
  if (!std::filesystem::exists(YOJI_WINDOWS_JUDGE)) {
    GTEST_SKIP() << "no Windows build at " << YOJI_WINDOWS_JUDGE << " (make windows makes it)";
  }
  // On wine's drive Z:, as a path beginning with / is an option on Windows.
  const std::string fixture =
      "Z:" + std::string(YOJI_SOURCE_DIR) + "/tests/judge/fixtures/bad-rows.csv";
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> texts;
  } runs[] = {
      {{"--sex", "女", "--height", "92", "--weight", "13"},
       {"女の子", "2023年 乳幼児身体発育調査", "ふつう"}},
      {{fixture}, {"体重がありません", "6 行、うち 5 行にエラー"}},
  };
  for (const auto& run : runs) {
    std::vector<std::string> command{YOJI_WINE_RUN, YOJI_WINE_PREFIX, YOJI_WINDOWS_JUDGE};
    command.insert(command.end(), run.arguments.begin(), run.arguments.end());
    PtyProgram judge(command, PtyProgram::Session::Controlling,
                     std::vector<std::string>{"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
    ASSERT_TRUE(judge.started());
    // The first start of wine may make its prefix first.
    for (const std::string& text : run.texts) {
      EXPECT_TRUE(judge.wait_for(text, 0, 300s)) << text << " not in:\n" << judge.output();
    }
    EXPECT_EQ(judge.wait_exit(30s), 0) << judge.output();
  }
}

}  // namespace
}  // namespace yoji::test
