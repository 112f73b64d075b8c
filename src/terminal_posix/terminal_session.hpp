// SPDX-License-Identifier: MIT
// The one session of a process on its terminal: the modes saved once, raw
// mode set, and the saved modes put back on every way out. The program's
// POSIX front end holds one on its standard input, and so does sjis-term on
// the outer terminal. The handlers of both restore through restore_active(),
// the one restore path, which is async-signal-safe.
#pragma once

#include <termios.h>

namespace yoji {

// How raw a session makes its terminal.
enum class RawMode {
  // The program's: keys one at a time, no echo, Return as 13; Ctrl-C and
  // Ctrl-Z still signals.
  Keys,
  // A bridge's: every byte passes both ways unchanged, and no key is a signal.
  Bytes,
};

class TerminalSession {
 public:
  // Saves the modes of terminal fd and sets raw mode; an inactive session,
  // which changes nothing, when fd is not a terminal or another session is active.
  TerminalSession(int fd, RawMode mode);
  // Puts the saved modes back.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Returns true when this session holds its terminal's saved modes.
  bool active() const { return active_; }
  // Returns true when fd was a terminal, active or not.
  bool on_terminal() const { return terminal_; }
  // Returns the modes the terminal had before; assumes active().
  const termios& saved() const;
  // Sets raw mode again from the saved modes, as after a stop.
  void reapply() const;
  // Sets raw mode again from the active session's saved modes; nothing when
  // none is active. Async-signal-safe.
  static void reapply_active();
  // Forgets the active session without restoring it: for a forked copy of
  // the process that becomes another program, as exec would leave it.
  static void forget_active();

  // Puts the saved modes of the active session back, also from a background
  // process group, and notes the terminal as no longer raw; nothing when no
  // session is active or its terminal is not raw. Async-signal-safe.
  static void restore_active();
  // Returns true while the active session's terminal is in raw mode. Async-signal-safe.
  static bool raw();

 private:
  bool active_ = false;
  bool terminal_ = false;
};

// Puts the active session's modes back and takes the default action of the
// signal being handled, from inside its handler; returns when that action
// was to stop (once continued). Async-signal-safe.
void restore_and_raise_default(int signal_number);

}  // namespace yoji
