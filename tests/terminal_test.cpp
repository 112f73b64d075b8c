// The program on a pseudo-terminal: raw mode, echo, and the terminal's modes
// restored on every way out.
#include <gtest/gtest.h>

#include "pty_harness.hpp"
#include "codec/sjis.hpp"

namespace yoji {
namespace {

using test::PtyProgram;

// Starts the real program on a pseudo-terminal, sends it keys, signals or a hang-up, and checks
// its output, its exit status and the terminal's modes. Each test first waits for the prompt,
// which shows that the menu is up and input is being awaited. Tests that compare restored modes
// also wait for raw mode first; otherwise they could pass on modes that had never been changed.
constexpr std::string_view kPromptText = sj<u8" 作業番号を入力して下さい。 ">;
// A std::string copy, because the tests join the prompt to other text with +.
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
  // With ICRNL off, Return reaches the program as CR instead of being turned into LF.
  EXPECT_FALSE(raw.c_iflag & ICRNL);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  // Signals are still on, so the terminal turns this byte into SIGINT, which ends the program.
  program.send("\x03");
  program.wait_exit();
}

TEST(Terminal, TheProgramEchoesTheKeyAtTheCursor) {
  PtyProgram program({YOJI_PROGRAM});
  ASSERT_TRUE(program.wait_for(kPrompt));
  program.send("3");
  // The echo, then the bell and the menu drawn again.
  ASSERT_TRUE(program.wait_for(kPrompt + "3\x07\x1b[2J"));
  // The search starts after the echoed 3, so the first prompt cannot satisfy it; the menu must
  // have been drawn again.
  ASSERT_TRUE(program.wait_for(kPrompt, program.output().find("3\x07") + 1));
  program.send("\r");
  ASSERT_TRUE(program.wait_for(kPrompt + "\r\x07"));
  program.send("\x03");
  program.wait_exit();
}

TEST(Terminal, CtrlCEndsWithZeroRestoresAndWritesNothingMore) {
  PtyProgram program({YOJI_PROGRAM});
  ASSERT_TRUE(program.wait_for(kPrompt));
  ASSERT_TRUE(program.wait_for_modes(is_raw));
  program.send("\x03");
  expect_ended_with_zero_and_restored(program);
  // The output must end exactly where the first prompt ends.
  EXPECT_EQ(program.output().size(), program.output().find(kPrompt) + kPrompt.size());
}

TEST(Terminal, SigtermAndSighupRestoreAndEndByTheSignal) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    // Each signal ends its program, so each gets a new one.
    PtyProgram program({YOJI_PROGRAM});
    ASSERT_TRUE(program.wait_for(kPrompt));
    ASSERT_TRUE(program.wait_for_modes(is_raw));
    program.signal(signal_number);
    const auto status = program.wait_exit();
    ASSERT_TRUE(status);
    // The parent must see a death by signal; a handler that restored the modes and then called
    // exit would fail here.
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
  // While the program is stopped, the terminal must be back in the modes it started with, since a
  // shell would now be using it.
  EXPECT_TRUE(test::same_modes(program.modes(), program.initial_modes()));
  program.signal(SIGCONT);
  ASSERT_TRUE(program.wait_stopped(false));
  ASSERT_TRUE(program.wait_for_modes(is_raw));
  // Still at the menu, reading keys.
  const std::size_t mark = program.output().size();
  program.send("x");
  // Searching from mark skips the prompts drawn before the key, so only a redraw counts.
  ASSERT_TRUE(program.wait_for(kPrompt, mark));
  program.send("\x03");
  expect_ended_with_zero_and_restored(program);
}

TEST(Terminal, AHangUpEndsTheProgram) {
  PtyProgram program({YOJI_PROGRAM});
  ASSERT_TRUE(program.wait_for(kPrompt));
  // Here the terminal controls the session, so its loss arrives as SIGHUP.
  program.hang_up();
  const auto status = program.wait_exit();
  ASSERT_TRUE(status) << "the program must end, not spin";
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGHUP);
}

TEST(Terminal, EndOfInputEndsWithZero) {
  // Not the controlling terminal: the hang-up is only the end of input.
  PtyProgram program({YOJI_PROGRAM}, PtyProgram::Session::NotControlling);
  ASSERT_TRUE(program.wait_for(kPrompt));
  program.hang_up();
  const auto status = program.wait_exit();
  ASSERT_TRUE(status);
  // Unlike the hang-up above, this must be a normal exit, not a death by signal.
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace yoji
