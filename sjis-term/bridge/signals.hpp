// SPDX-License-Identifier: MIT
// sjis-term's signals. The handlers pass the ones meant for the program on
// at once, and carry each signal to the one loop as a typed event on a pipe
// that the loop polls. A fault of sjis-term itself restores the outer
// terminal and ends by that fault.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace sjis_term {

// A signal the handlers took, for the loop.
struct SignalEvent {
  int number = 0;  // 0: none
};

// Opens the events' pipe and installs every handler, leaving a signal that
// was ignored at start (as under nohup) ignored. Returns false, with errno,
// when the pipe cannot be made. Assumes one thread.
bool install_signal_handlers();

// Returns the descriptor the loop polls for events.
int signal_events_fd();

// Returns the higher of the events' two descriptors.
int highest_signal_events_fd();

// Returns the next event the handlers passed on; number 0 when none waits.
SignalEvent next_signal_event();

// Notes the program's process (0: none), to which the handlers pass
// SIGTERM, SIGINT and SIGQUIT, and SIGHUP to its whole group.
void set_signalled_program(pid_t program);

// Returns the signal to end by that came before the program started, or 0.
int early_end_signal();

// Returns how many times SIGCONT has come.
unsigned continued_count();

// Returns the signals whose action the handlers changed: a program started
// finds them at their defaults again.
const sigset_t& changed_signals();

// Returns true for a signal that ends a process by default and means
// nothing to the bridge: it restores the outer terminal and ends by it.
bool is_ending_signal(int signal_number);

// Tells the fault handler that standard output is the outer terminal, which
// it leaves fit for a shell before the fault ends sjis-term.
void set_screen_is_terminal(bool terminal);

// Sends signal_number to the process group of program; to the program alone
// while it has not made that group yet, just after the fork. Async-signal-safe.
void signal_group(pid_t program, int signal_number);

// Ends this process by signal_number, as its default action would, through
// the terminal layer's one re-raise (the outer terminal restored already).
[[noreturn]] void end_by(int signal_number);

}  // namespace sjis_term
