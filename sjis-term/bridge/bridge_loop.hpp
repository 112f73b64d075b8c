// SPDX-License-Identifier: MIT
// The bridge: one thread and one loop that polls the program's terminal,
// standard input and output, the keys' pipe and the signals' events, with
// the deadlines of the probe, the drain and the hang-up's grace. No byte the
// program wrote is lost: its output is read while the screen takes it, and
// to the end of its terminal once it has ended.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sjis-term/bridge/launcher.hpp"
#include "sjis-term/core/command_line.hpp"
#include "sjis-term/core/probe.hpp"
#include "sjis-term/core/raw_log.hpp"
#include "sjis-term/screen/relay.hpp"
#include "terminal_posix/terminal_session.hpp"

namespace sjis_term {

using Clock = std::chrono::steady_clock;

class Bridge {
 public:
  Bridge(const Options& options, RawLog& log, Launcher& launcher, std::string_view name)
      : options_(options), log_(log), launcher_(launcher), name_(name) {}
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Runs argv through the bridge; returns the exit code.
  int run(const std::vector<std::string>& argv);

 private:
  // Start and end (bridge_start.cpp).
  // Opens the program's terminal and starts argv on it; returns the exit code
  // and says why on standard error when it could not, else nullopt.
  std::optional<int> start_program(const std::vector<std::string>& argv);
  // Ends the probe: takes the star away, makes the relay and shows the
  // notice when the terminal is too small, then what waited for it.
  void end_probe();
  // Shows what is held, leaves the terminal fit for a shell and restores its
  // modes, but from the background; returns the exit code.
  int finish();
  // Finishes, then ends by signal_number.
  [[noreturn]] void die(int signal_number);
  // Returns true while this process is in the foreground of its controlling
  // terminal, or has none; false once that terminal is gone.
  bool in_foreground() const;

  // The loop (bridge_loop.cpp).
  void loop();
  // Returns true once the bridge is to end.
  bool done() const;
  // Acts on one signal that the handlers passed on.
  void handle(int signal_number);
  void reap();
  // The outer terminal hung up, or the screen failed: the program's process
  // group gets SIGHUP (the handler sent it when it came as a signal), and
  // SIGKILL after the grace.
  void hang_up();
  void read_output();
  void read_keys();
  // Sends keys, the terminal's bytes, to the program, stopping at its
  // suspend key to stop the job.
  void take_keys(std::string_view keys);
  // Returns where the program's suspend key stands in keys, or npos.
  std::size_t find_suspend_key(std::string_view keys);
  // Writes bytes to the screen, or holds what it does not take now.
  void show(std::string_view bytes);
  // Writes what the screen holds as far as it takes it now.
  void flush_screen();
  // Writes all that the screen holds, waiting for it; for the end and a stop.
  void drain_screen();
  void send(std::string_view bytes);
  void flush_keys();
  // Stops as a job of the shell (the whole process group, for the suspend
  // key) with the outer terminal restored.
  void suspend(bool whole_job);
  // After a stop: raw mode and a repaint, when in the foreground.
  void resume();
  // Gives the program's terminal the outer size, then draws the program's
  // screen again, or the notice.
  void follow_size();

  const Options& options_;
  RawLog& log_;
  Launcher& launcher_;
  std::string_view name_;
  bool keys_are_terminal_ = false;   // standard input is a terminal, raw while the program runs
  bool screen_is_terminal_ = false;  // standard output is a terminal: repaints, notice, farewell
  bool controlling_ = false;         // standard input is the controlling terminal
  struct termios outer_modes_ {};    // the outer terminal's modes at start
  std::optional<yoji::TerminalSession> outer_;
  std::optional<Relay> relay_;

  bool probing_ = false;
  bool asked_ = false;  // the probe went out
  Clock::time_point probe_until_;
  ProbeAnswers probe_;
  std::string answers_;        // the terminal's input while probing
  std::vector<int> deferred_;  // signals that touch the screen, come while probing

  pid_t pid_ = -1;
  int master_ = -1;
  int keys_fd_ = -1;  // the master, or the pipe to the program's standard input
  Size size_{kProgramRows, kProgramCols};
  std::optional<int> status_;
  Clock::time_point ended_at_;
  bool output_open_ = true;    // the program's terminal has not reported its end
  bool slave_closed_ = false;  // no process holds the program's terminal any more
  bool keys_open_ = true;      // standard input is read
  bool keys_taken_ = true;     // the program takes keys
  std::unique_ptr<char[]> buffer_;
  std::string screen_held_;  // written to the screen when it takes it
  std::string keys_held_;    // written to the program when it takes it
  bool screen_ok_ = true;
  int screen_error_ = 0;  // the errno of a write to a screen that is no terminal
  std::optional<Clock::time_point> kill_at_;
  bool killed_ = false;
  bool end_now_ = false;
  unsigned continues_seen_ = 0;
  struct termios suspend_modes_ {};  // the program's terminal modes as last read
};

}  // namespace sjis_term
