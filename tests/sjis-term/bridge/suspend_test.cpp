// SPDX-License-Identifier: MIT
// Ctrl-Z through sjis-term, run as a job of a shell: the bridge stops with
// the outer terminal restored, and goes on in raw mode when continued.
#include <gtest/gtest.h>

#include "support/pty_harness.hpp"

namespace {

using yoji::test::PtyProgram;

using yoji::test::is_raw;

TEST(Suspend, CtrlZStopsTheBridgeAndContinueGoesOn) {
  PtyProgram bridge({SJIS_TERM, "--ambiguous=narrow", YOJI_PROGRAM},
                    PtyProgram::Session::JobControl, {"LANG=C.UTF-8"});
  ASSERT_TRUE(bridge.started());
  const std::string prompt = "作業番号を入力して下さい。";
  ASSERT_TRUE(bridge.wait_for(prompt));
  ASSERT_TRUE(bridge.wait_for_modes(is_raw));
  bridge.send("\x1a");
  ASSERT_TRUE(bridge.wait_stopped());
  EXPECT_TRUE(yoji::test::same_modes(bridge.modes(), bridge.initial_modes()));
  bridge.signal(SIGCONT);
  ASSERT_TRUE(bridge.wait_stopped(false));
  ASSERT_TRUE(bridge.wait_for_modes(is_raw));
  // The program never saw the key and still reads the menu's keys.
  const std::size_t mark = bridge.output().size();
  bridge.send("x");
  ASSERT_TRUE(bridge.wait_for(prompt, mark));
  bridge.send("\x03");
  yoji::test::expect_ended_with_zero_and_restored(bridge);
}

}  // namespace
