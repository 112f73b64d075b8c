// Ctrl-Z through sjis-term, run as a job of a shell: the bridge stops with
// the outer terminal restored, and goes on in raw mode when continued.
#include <gtest/gtest.h>

#include "pty_harness.hpp"

namespace {

using yoji::test::PtyProgram;

bool raw(const termios& t) { return !(t.c_lflag & ICANON); }

TEST(Suspend, CtrlZStopsTheBridgeAndContinueGoesOn) {
  PtyProgram bridge({SJIS_TERM, "--ambiguous=narrow", YOJI_PROGRAM},
                    PtyProgram::Session::JobControl, {"LANG=C.UTF-8"});
  ASSERT_TRUE(bridge.started());
  const std::string prompt = "作業番号を入力して下さい。";
  ASSERT_TRUE(bridge.wait_for(prompt));
  ASSERT_TRUE(bridge.wait_for_modes(raw));
  bridge.send("\x1a");
  ASSERT_TRUE(bridge.wait_stopped());
  EXPECT_TRUE(yoji::test::same_modes(bridge.modes(), bridge.initial_modes()));
  bridge.signal(SIGCONT);
  ASSERT_TRUE(bridge.wait_stopped(false));
  ASSERT_TRUE(bridge.wait_for_modes(raw));
  // The program never saw the key and still reads the menu's keys.
  const std::size_t mark = bridge.output().size();
  bridge.send("x");
  ASSERT_TRUE(bridge.wait_for(prompt, mark));
  bridge.send("\x03");
  const auto status = bridge.wait_exit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(yoji::test::same_modes(bridge.modes(), bridge.initial_modes()));
}

}  // namespace
