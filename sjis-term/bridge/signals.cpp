// SPDX-License-Identifier: MIT
#include "sjis-term/bridge/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <string_view>

#include "sjis-term/screen/screen_model.hpp"
#include "terminal_posix/terminal_session.hpp"

namespace sjis_term {

namespace {

int g_events[2] = {-1, -1};
volatile sig_atomic_t g_program = 0;
volatile sig_atomic_t g_early_end = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_screen_is_terminal = 0;
sigset_t g_changed;

// Passes signal_number on to the program when it is meant for it, and to the
// loop as an event. A SIGPIPE that a write of this process raised is that
// write's EPIPE, and no event. Async-signal-safe.
void on_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (signal_number == SIGPIPE && info != nullptr && info->si_code == SI_USER &&
      info->si_pid == getpid()) {
    return;
  }
  const pid_t program = g_program;
  if (signal_number == SIGTERM || signal_number == SIGINT || signal_number == SIGQUIT ||
      signal_number == SIGHUP) {
    if (program <= 0) {
      g_early_end = signal_number;
    } else if (signal_number == SIGHUP) {
      signal_group(program, SIGHUP);
      signal_group(program, SIGCONT);
    } else {
      kill(program, signal_number);
    }
  }
  if (signal_number == SIGCONT) g_continued = g_continued + 1;
  const unsigned char event = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] const ssize_t n = write(g_events[1], &event, 1);
  errno = saved_errno;
}

// A fault within sjis-term: the outer terminal restored, then the fault's
// own end. Async-signal-safe.
void on_fault(int signal_number) {
  if (yoji::TerminalSession::raw() && g_screen_is_terminal) {
    // The reset, on a line of its own.
    [[maybe_unused]] ssize_t n =
        write(STDOUT_FILENO, kResetAttributes.data(), kResetAttributes.size());
    n = write(STDOUT_FILENO, "\r\n", 2);
  }
  yoji::TerminalSession::restore_active();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Signals the loop takes for what they mean to the bridge.
constexpr int kBridgeSignals[] = {SIGTERM, SIGINT,   SIGQUIT, SIGHUP,
                                  SIGCHLD, SIGWINCH, SIGTSTP, SIGCONT};
// Signals that end a process by default, with no meaning here (SIGPIPE
// from another process: one from a write of its own is that write's EPIPE).
constexpr int kEndingSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPIPE,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults of sjis-term itself.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

// Installs on_signal for signal_number unless it was ignored at start, which
// the program then inherits. No SA_RESTART: a write that waits for a slow
// reader returns to the loop. Assumes the signal is blocked.
void handle_unless_ignored(int signal_number) {
  struct sigaction action {};
  action.sa_sigaction = on_signal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  struct sigaction old {};
  if (sigaction(signal_number, &action, &old) != 0) return;
  if (old.sa_handler == SIG_IGN) {
    sigaction(signal_number, &old, nullptr);
  } else {
    sigaddset(&g_changed, signal_number);
  }
}

}  // namespace

bool install_signal_handlers() {
  if (pipe2(g_events, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  sigemptyset(&g_changed);
  for (const int s : kBridgeSignals) handle_unless_ignored(s);
  for (const int s : kEndingSignals) handle_unless_ignored(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) handle_unless_ignored(s);
  for (const int s : kFaults) {
    struct sigaction action {};
    action.sa_handler = on_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    if (sigaction(s, &action, nullptr) == 0) sigaddset(&g_changed, s);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return true;
}

int signal_events_fd() {
  return g_events[0];
}

int highest_signal_events_fd() {
  return std::max(g_events[0], g_events[1]);
}

SignalEvent next_signal_event() {
  unsigned char event = 0;
  for (;;) {
    const ssize_t n = read(g_events[0], &event, 1);
    if (n == 1) return {event};
    if (n < 0 && errno == EINTR) continue;
    return {};
  }
}

void set_signalled_program(pid_t program) {
  g_program = program;
}

int early_end_signal() {
  return g_early_end;
}

unsigned continued_count() {
  return static_cast<unsigned>(g_continued);
}

const sigset_t& changed_signals() {
  return g_changed;
}

bool is_ending_signal(int signal_number) {
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) return true;
  return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), signal_number) !=
         std::end(kEndingSignals);
}

void set_screen_is_terminal(bool terminal) {
  g_screen_is_terminal = terminal ? 1 : 0;
}

void signal_group(pid_t program, int signal_number) {
  if (kill(-program, signal_number) != 0 && errno == ESRCH) kill(program, signal_number);
}

void end_by(int signal_number) {
  yoji::restore_and_raise_default(signal_number);
  _exit(128 + signal_number);
}

}  // namespace sjis_term
