// SPDX-License-Identifier: MIT
// The terminal layer's session on its own, on a pseudo-terminal: raw mode of
// either kind, one session at a time, and the saved modes put back.
#include "terminal_posix/terminal_session.hpp"

#include <gtest/gtest.h>

#include "support/pty.hpp"

namespace yoji {
namespace {

// Returns true when a and b are the same modes, as far as a session changes them.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

termios modes_of(int fd) {
  termios now{};
  tcgetattr(fd, &now);
  return now;
}

TEST(TerminalSession, EachRawModeAndTheSavedModesBack) {
  struct Case {
    RawMode mode;
    bool signals;  // keys still generate signals
    bool output_processed;
  };
  for (const Case c : {Case{RawMode::Keys, true, true}, Case{RawMode::Bytes, false, false}}) {
    test::PtyPair pty = test::open_pty(24, 80);
    ASSERT_TRUE(pty.ok());
    {
      TerminalSession session(pty.slave, c.mode);
      ASSERT_TRUE(session.active());
      EXPECT_TRUE(TerminalSession::raw());
      const termios raw = modes_of(pty.slave);
      EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
      EXPECT_EQ((raw.c_lflag & ISIG) != 0, c.signals);
      EXPECT_EQ((raw.c_oflag & OPOST) != 0, c.output_processed);
      EXPECT_EQ(raw.c_cc[VMIN], 1);
      EXPECT_TRUE(same_modes(session.saved(), pty.initial));
      // One session at a time: a second one changes nothing.
      TerminalSession second(pty.slave, c.mode);
      EXPECT_FALSE(second.active());
      // Restored, as before a stop, and raw again after it.
      TerminalSession::restore_active();
      EXPECT_FALSE(TerminalSession::raw());
      EXPECT_TRUE(same_modes(modes_of(pty.slave), pty.initial));
      session.reapply();
      EXPECT_TRUE(same_modes(modes_of(pty.slave), raw));
    }
    EXPECT_TRUE(same_modes(modes_of(pty.slave), pty.initial));
    EXPECT_FALSE(TerminalSession::raw());
    test::close_pty(pty);
  }
}

TEST(TerminalSession, NoSessionOnWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalSession session(fds[0], RawMode::Keys);
  EXPECT_FALSE(session.active());
  EXPECT_FALSE(TerminalSession::raw());
  TerminalSession::restore_active();  // nothing to restore, and no harm
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace yoji
