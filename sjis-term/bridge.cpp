// SPDX-License-Identifier: MIT
#include "bridge.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/keyboard_encoder.hpp"
#include "codec/screen_decoder.hpp"
#include "console_colors.hpp"
#include "posix_program.hpp"
#include "probe.hpp"
#include "screen_model.hpp"

extern char** environ;

#ifndef SJIS_TERM_LIBEXEC_FROM_BIN
#define SJIS_TERM_LIBEXEC_FROM_BIN "../libexec/yoji-hantei"
#endif

namespace sjis_term {

namespace {

using yoji::sjis::KeyboardEncoder;
using yoji::sjis::ScreenDecoder;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the terminal may take to answer the probe.
constexpr milliseconds kProbeTimeout{250};
// Once the program has ended: how long its terminal may stay silent before
// the bridge ends, and how long the bridge relays at most.
constexpr milliseconds kDrainIdle{200};
constexpr milliseconds kDrainMost{1000};
// After the outer terminal hangs up: how long the program's process group
// has between SIGHUP and SIGKILL.
constexpr milliseconds kHangUpGrace{2000};
// How long the main thread waits to show the program's first output itself,
// before the relays start.
constexpr milliseconds kFirstOutputWait{100};
// The most read at once from either side: the buffer that gives keys from a
// pipe their back-pressure.
constexpr std::size_t kReadSize = 65536;
// The program's screen.
constexpr unsigned short kRows = 24;
constexpr unsigned short kCols = 80;

// ---------------------------------------------------------------------------
// Signals. Only the main thread takes them (the relays only kWakeSignal); the
// handlers pass the ones meant for the program on at once, and wake the main
// thread with the number.

// Events on the wake-up pipe besides signal numbers.
enum : unsigned char {
  kSuspendKey = 200,  // the keyboard met the program's suspend key
  kKeysEnded,         // standard input ended
  kInterruptKey,      // Ctrl-C once the program has ended
  kOutputEnded,       // the program's side of its terminal is closed
};

int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_child = 0;      // the program, once started
volatile sig_atomic_t g_early_end = 0;  // a signal to end by that came before the program started
volatile sig_atomic_t g_continued = 0;  // how many times SIGCONT came
volatile sig_atomic_t g_screen_is_terminal = 0;
// The signals whose action the bridge set (a handler, or SIGPIPE ignored): a
// program it starts finds them at their defaults again.
sigset_t g_changed;
std::atomic<bool> g_stopping{false};  // the relays are to end

// What wakes a relay from a blocking call at the end: its call fails with
// EINTR, and it sees g_stopping. (Its default is to be ignored.)
constexpr int kWakeSignal = SIGURG;
void on_wake(int) {}

// Writes event to the wake-up pipe. Async-signal-safe.
void post(unsigned char event) {
  [[maybe_unused]] const ssize_t n = write(g_wake[1], &event, 1);
}

// Sends signal_number to the program's process group; to the program alone
// while it has not made that group yet, just after the fork. Async-signal-safe.
void signal_group(pid_t program, int signal_number) {
  if (kill(-program, signal_number) != 0 && errno == ESRCH) kill(program, signal_number);
}

// Passes signal_number on to the program when it is meant for it, and wakes
// the main thread with it. Async-signal-safe.
void on_signal(int signal_number) {
  const int saved_errno = errno;
  const pid_t child = g_child;
  if (signal_number == SIGTERM || signal_number == SIGINT || signal_number == SIGQUIT ||
      signal_number == SIGHUP) {
    if (child <= 0) {
      g_early_end = signal_number;
    } else if (signal_number == SIGHUP) {
      signal_group(child, SIGHUP);
      signal_group(child, SIGCONT);
    } else {
      kill(child, signal_number);
    }
  }
  if (signal_number == SIGCONT) g_continued = g_continued + 1;
  post(static_cast<unsigned char>(signal_number));
  errno = saved_errno;
}

// The outer terminal's modes, saved once and put back on every way out.
struct termios g_saved {};
volatile sig_atomic_t g_raw = 0;

// Puts the outer terminal's saved modes back; does nothing when none were
// changed. Async-signal-safe.
void restore_outer() {
  if (g_raw) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved);
    g_raw = 0;
  }
}

// Puts the outer terminal in raw mode, from the saved modes.
void apply_raw_mode() {
  struct termios raw = g_saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_raw = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Saves the outer terminal's modes and switches it to raw mode; false when
// standard input is not a terminal.
bool enter_raw_mode() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
  apply_raw_mode();
  return true;
}

// What a fault leaves on the terminal before sjis-term ends by it.
constexpr std::string_view kResetTerminal = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[4l\r\n";

// A fault within sjis-term: the outer terminal restored, then the fault's
// own end. Async-signal-safe.
void on_fault(int signal_number) {
  if (g_raw && g_screen_is_terminal) {
    [[maybe_unused]] const ssize_t n =
        write(STDOUT_FILENO, kResetTerminal.data(), kResetTerminal.size());
  }
  restore_outer();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Signals the main thread takes for what they mean to the bridge.
constexpr int kBridgeSignals[] = {SIGTERM, SIGINT,   SIGQUIT, SIGHUP,
                                  SIGCHLD, SIGWINCH, SIGTSTP, SIGCONT};
// Signals that end a process by default, with no meaning here: the bridge
// restores the outer terminal, then ends by them.
constexpr int kEndingSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults of sjis-term itself.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

// Returns true for a signal that ends a process by default and means nothing to the bridge.
bool is_ending_signal(int signal_number) {
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) return true;
  return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), signal_number) !=
         std::end(kEndingSignals);
}

// Installs handler for signal_number unless it was ignored at start (as for a
// job started with nohup), which the program then inherits. One call for a
// signal that was not ignored. Assumes the signal is blocked: the handler
// never runs for an ignored one, and putting SIG_IGN back discards it.
void handle_unless_ignored(int signal_number, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  struct sigaction old {};
  if (sigaction(signal_number, &action, &old) != 0) return;
  if (old.sa_handler == SIG_IGN) {
    sigaction(signal_number, &old, nullptr);
  } else {
    sigaddset(&g_changed, signal_number);
  }
}

// Installs every handler of the bridge. Assumes no other thread.
void install_handlers() {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  sigemptyset(&g_changed);
  for (const int s : kBridgeSignals) handle_unless_ignored(s, on_signal);
  for (const int s : kEndingSignals) handle_unless_ignored(s, on_signal);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) handle_unless_ignored(s, on_signal);
  for (const int s : kFaults) {
    struct sigaction action {};
    action.sa_handler = on_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    if (sigaction(s, &action, nullptr) == 0) sigaddset(&g_changed, s);
  }
  if (signal(SIGPIPE, SIG_IGN) != SIG_IGN) sigaddset(&g_changed, SIGPIPE);
  handle_unless_ignored(kWakeSignal, on_wake, 0);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Ends this process by signal_number, as its default action would. The outer
// terminal must be restored already.
[[noreturn]] void end_by(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

// ---------------------------------------------------------------------------
// Plain I/O helpers

// Writes all of bytes to fd; false when fd fails, or the relays are to end.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR && !g_stopping) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd p {
        fd, POLLOUT, 0
      };
      poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Returns the terminal's bytes for the program's bytes, decoded into room
// (which grows as needed, and is reused).
std::string_view decode(ScreenDecoder& decoder, std::string_view bytes, std::vector<char>& room) {
  const std::size_t most = ScreenDecoder::max_output(bytes.size());
  if (room.size() < most) room.resize(most);
  return std::string_view(room.data(), decoder.decode(bytes, room.data()));
}

// Returns the size of the outer terminal, 80x24 when it has none.
struct winsize outer_size() {
  struct winsize size {};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) return size;
  }
  size = {};
  size.ws_row = kRows;
  size.ws_col = kCols;
  return size;
}

// Returns true when a terminal of size shows the program's whole screen.
bool fits(const struct winsize& size) {
  return size.ws_row >= kRows && size.ws_col >= kCols;
}

// Returns the size of the program's terminal on an outer one of size outer:
// the same, but never less than 80x24.
struct winsize program_size(struct winsize outer) {
  outer.ws_row = std::max(outer.ws_row, kRows);
  outer.ws_col = std::max(outer.ws_col, kCols);
  return outer;
}

// Returns the milliseconds from now to at, at least 0 and rounded up.
int milliseconds_until(Clock::time_point at) {
  const auto left = at - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
}

// Returns the exit code for a wait status.
int exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// Returns the exit code for a failed exec with errno e.
int exec_failure_code(int e) {
  return e == ENOENT ? 127 : 126;
}

// Returns 0 when exec can start name (searched in PATH when it has no
// slash), else the errno it would fail with.
int runnable(const std::string& name) {
  auto check = [](const std::string& path) {
    struct stat found {};
    if (stat(path.c_str(), &found) != 0) return errno;
    if (!S_ISREG(found.st_mode)) return EACCES;
    return access(path.c_str(), X_OK) == 0 ? 0 : errno;
  };
  if (name.empty()) return ENOENT;
  if (name.find('/') != std::string::npos) return check(name);
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/bin:/usr/bin";
  int error = ENOENT;
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end == start ? "." : dirs.substr(start, end - start);
    const int e = check(dir + "/" + name);
    if (e == 0) return 0;
    if (e == EACCES) error = EACCES;
    start = end + 1;
  }
  return error;
}

// Returns argv as the NULL-terminated array exec takes; valid while argv lives.
std::vector<char*> c_arguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// Returns the environment the program gets, as exec takes it: this one with
// SJIS_TERM set to the bridge's version. Valid while environ is unchanged.
std::vector<char*> program_environment() {
  static char sjis_term[] = "SJIS_TERM=" SJIS_TERM_VERSION;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "SJIS_TERM=", 10) != 0) envp.push_back(*e);
  }
  envp.push_back(sjis_term);
  envp.push_back(nullptr);
  return envp;
}

// Returns true when path names beside, the yoji-hantei beside this bridge
// (empty when there is none), which is linked into the bridge as well.
bool is_built_in_program(const std::string& path, const std::string& beside) {
  if (beside.empty() || path.find('/') == std::string::npos) return false;
  if (path == beside) return true;
  struct stat given {};
  struct stat built_in {};
  return stat(path.c_str(), &given) == 0 && stat(beside.c_str(), &built_in) == 0 &&
         given.st_dev == built_in.st_dev && given.st_ino == built_in.st_ino;
}

// Leaves this forked process as exec would leave a new program: the
// descriptors marked close-on-exec closed (all of them up to highest_fd), the
// signals whose action the bridge set at their defaults, no signal blocked,
// the C locale. Assumes every signal is blocked and no other thread.
void reset_as_exec_would(int highest_fd) {
  for (int fd = STDERR_FILENO + 1; fd <= highest_fd; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) != 0) close(fd);
  }
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&g_changed, s) == 1) signal(s, SIG_DFL);
  }
  std::setlocale(LC_ALL, "C");
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In a forked copy of this process: becomes the built-in program in a
// session of its own, with the terminal tty (made its controlling terminal)
// as its standard streams, or keys_in as its standard input when that is
// open, and envp as its environment; ends with the program. Assumes every
// signal is blocked, no other thread, and no descriptor of the bridge's
// above highest_fd.
[[noreturn]] void become_built_in_program(int tty, int keys_in, int highest_fd, char** envp) {
  setsid();
  if (ioctl(tty, TIOCSCTTY, 0) != 0 || dup2(tty, STDOUT_FILENO) < 0 ||
      dup2(tty, STDERR_FILENO) < 0 || dup2(keys_in >= 0 ? keys_in : tty, STDIN_FILENO) < 0) {
    _exit(126);
  }
  reset_as_exec_would(highest_fd);
  prctl(PR_SET_NAME, "yoji-hantei", 0, 0, 0);
  environ = envp;  // made before the fork: no allocation here
  const int code = yoji::run_posix_program();
  // Ended as the program's own exit would end it, but without the exit
  // handlers and destructors of the bridge whose copy this process is (a
  // sanitizer's leak check among them, which would search the bridge's heap).
  std::fflush(nullptr);
  _exit(code);
}

// The optional log of the raw streams: one line per read, bytes outside
// printable ASCII as \xHH. Both relays write to it.
class RawLog {
 public:
  // Opens path for appending, without waiting for a reader of a FIFO; no log
  // when path is empty.
  explicit RawLog(const std::string& path) {
    if (path.empty()) return;
    fd_ =
        open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd_ < 0) {
      error_ = errno == ENXIO ? "no process reads this FIFO" : std::strerror(errno);
      return;
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  ~RawLog() {
    if (fd_ >= 0) close(fd_);
  }
  RawLog(const RawLog&) = delete;
  RawLog& operator=(const RawLog&) = delete;
  // Returns the log's descriptor, or -1.
  int fd() const { return fd_; }
  // Returns why the log asked for cannot be written, or an empty string.
  const std::string& error() const { return error_; }

  // Appends one line: direction, then bytes.
  void record(std::string_view direction, std::string_view bytes) {
    if (fd_ < 0 || bytes.empty()) return;
    std::string line(direction);
    line += ' ';
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x20 && b < 0x7F && b != '\\') {
        line.push_back(c);
      } else {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", b);
        line += hex;
      }
    }
    line += '\n';
    std::lock_guard lock(mutex_);
    write_all(fd_, line);
  }

 private:
  int fd_ = -1;
  std::string error_;
  std::mutex mutex_;
};

// Why the program did not start: the exit code, and the message for
// standard error (empty when a signal ended the bridge first).
struct NotStarted {
  int code;
  std::string message;
};

// ---------------------------------------------------------------------------
// The bridge: the main thread starts the program and handles signals and
// events; one thread relays the program's output to the screen (and the
// model), one relays keys to the program. In the steady state a key costs
// four system calls: read and write on each side.

class Bridge {
 public:
  Bridge(const Options& options, RawLog& log, const std::string& beside)
      : options_(options), log_(log), beside_(beside) {}
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Runs argv through the bridge; returns the exit code.
  int run(const std::vector<std::string>& argv);

 private:
  // Starts argv on a new pseudo-terminal; nullopt when it runs.
  std::optional<NotStarted> start_program(const std::vector<std::string>& argv);
  // Starts argv with exec on the terminal slave_name, keys_in (when open) as
  // its standard input; returns 0 or the errno of the failure.
  int spawn_program(const std::vector<std::string>& argv, const std::string& slave_name,
                    int keys_in);
  // Starts the yoji-hantei built into the bridge in a forked process, on the
  // open terminal slave, keys_in as for spawn_program. No second exec: that
  // would be half of the bridge's start. Returns 0 or the errno of the failure.
  int fork_built_in_program(int slave, int keys_in);
  // Waits for the terminal's answers to the probe, for kProbeTimeout at most.
  void await_probe();
  // Shows the program's first output from this thread when it comes before
  // any key or event, for kFirstOutputWait at most, so that starting the
  // relays is not on the way to the first screen. Assumes no relay runs.
  void show_first_output();
  // Shows the first n bytes of output_buffer_, just read, and notes when;
  // takes screen_mutex_.
  void show_read(std::size_t n);
  // Reads the wake-up pipe and handles each event; while probing, events
  // that touch the screen wait until the probe is over.
  void take_events(bool probing);
  // Acts on one event: the number of a signal, or one of the relays' events.
  void handle(unsigned char event);
  // Notes the program's end when it has ended.
  void reap();
  // The outer terminal hung up: the program's process group gets SIGHUP
  // (the handler sent it when it came as a signal), and SIGKILL after the grace.
  void hang_up();
  // Relays until the bridge is to end.
  void main_loop();
  // Returns true once what the program left has been relayed, or has had its time.
  bool drained(Clock::time_point now) const;
  // Stops both relays, shows what is held, leaves the terminal fit for a
  // shell and restores its modes.
  void finish();
  // Finishes, then ends by signal_number.
  [[noreturn]] void die(int signal_number);

  // Stops as a job of the shell (the whole process group, for the suspend
  // key) with the outer terminal restored; raw mode and a repaint once continued.
  void suspend(bool whole_job);
  // After a stop by someone else: raw mode and a repaint.
  void resume();
  // The rest hold screen_mutex_.
  // Gives the program's terminal and the model the outer size, then shows
  // the program's screen again from the model, or the notice when the
  // terminal is too small.
  void follow_size();
  // Shows bytes that the program wrote.
  void show(std::string_view bytes);
  // Returns the bytes that leave the terminal fit for a shell.
  std::string farewell();
  // Returns the model of the program's screen, made at its first use: after
  // the first screen has been shown, not on the way to it. Assumes modelled_.
  ScreenModel& model();

  // The two relays.
  static void* output_main(void* self);
  static void* keys_main(void* self);
  void relay_output();
  void relay_keys();
  // Sends keys (the outer terminal's bytes) to the program; false once it
  // takes no more.
  bool send_keys(std::string_view keys, KeyboardEncoder& encoder, std::string& out);
  // Returns where the program's suspend key stands in keys, or npos. The
  // program's modes are read again only for keys that hold Ctrl-Z or the
  // suspend key as last read, so that other keys cost no system call.
  std::size_t find_suspend_key(std::string_view keys);

  const Options& options_;
  RawLog& log_;
  const std::string& beside_;        // the yoji-hantei beside the bridge, or empty
  bool keys_are_terminal_ = false;   // standard input is a terminal, raw while the program runs
  bool screen_is_terminal_ = false;  // standard output is a terminal: repaints, notice, farewell
  Ambiguous ambiguous_ = Ambiguous::Narrow;
  ProbeAnswers probe_;
  bool asked_ = false;  // the probe went out
  std::string typed_ahead_;
  std::vector<unsigned char> deferred_;

  pid_t pid_ = -1;
  int master_ = -1;
  int keys_fd_ = -1;  // the master, or the pipe to the program's standard input
  std::atomic<bool> keys_pipe_closed_{false};
  struct winsize size_ {};
  std::optional<int> status_;
  std::atomic<bool> program_ended_{false};
  Clock::time_point ended_at_;
  bool output_open_ = true;
  std::atomic<Clock::rep> last_output_{0};
  // The output relay's buffer, also for the first output. (Not cleared: a
  // page of it is touched only when a read fills it.)
  std::unique_ptr<char[]> output_buffer_ = std::make_unique_for_overwrite<char[]>(kReadSize);
  std::optional<Clock::time_point> kill_at_;
  bool killed_ = false;
  bool end_now_ = false;
  sig_atomic_t continues_seen_ = 0;

  // What the output relay touches, under screen_mutex_.
  std::mutex screen_mutex_;
  bool modelled_ = false;  // the screen is a terminal, so the program's screen is modelled
  std::unique_ptr<ScreenModel> model_;
  std::optional<ConsoleColors> colors_;
  std::optional<ScreenDecoder> decoder_;
  std::string coloured_;
  std::vector<char> decoded_;
  bool showing_ = true;
  bool output_ok_ = true;

  struct termios suspend_modes_ {};  // the program's terminal modes as last read
  int resume_pipe_[2] = {-1, -1};    // the keyboard waits on it while suspended
  pthread_t output_thread_{};
  pthread_t keys_thread_{};
  bool threads_started_ = false;
};

int Bridge::run(const std::vector<std::string>& argv) {
  if (const int e = runnable(argv[0]); e != 0) {
    std::fprintf(stderr, "sjis-term: cannot run %s: %s\n", argv[0].c_str(), std::strerror(e));
    return exec_failure_code(e);
  }
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(resume_pipe_, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "sjis-term: %s\n", std::strerror(errno));
    return 1;
  }
  install_handlers();
  keys_are_terminal_ = enter_raw_mode();
  screen_is_terminal_ = isatty(STDOUT_FILENO) != 0;
  g_screen_is_terminal = screen_is_terminal_;

  asked_ = !options_.ambiguous && keys_are_terminal_ && screen_is_terminal_;
  if (asked_) write_all(STDOUT_FILENO, kProbe);
  // The program starts while the probe is in flight, and the screen is made
  // ready meanwhile; what the program writes waits until the answer is in.
  const std::optional<NotStarted> not_started = start_program(argv);
  if (!not_started) {
    if (options_.colors == Colors::Console) colors_.emplace();
    modelled_ = screen_is_terminal_;
  }
  if (asked_) await_probe();
  if (not_started) {
    restore_outer();
    if (g_early_end != 0) end_by(g_early_end);
    std::fputs(not_started->message.c_str(), stderr);
    return not_started->code;
  }
  ambiguous_ = options_.ambiguous.value_or(probe_.ambiguous().value_or(Ambiguous::Narrow));
  decoder_.emplace(ambiguous_);
  if (modelled_) {
    const struct winsize outer = outer_size();
    if (!fits(outer)) {
      showing_ = false;
      write_all(STDOUT_FILENO, size_notice(outer.ws_row, outer.ws_col, ambiguous_));
    }
  }
  for (const unsigned char event : deferred_) post(event);
  // What the program wrote meanwhile has its time from now.
  if (program_ended_) ended_at_ = Clock::now();

  show_first_output();
  // The relays take no signals: those are the main thread's.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  threads_started_ = pthread_create(&output_thread_, nullptr, &Bridge::output_main, this) == 0 &&
                     pthread_create(&keys_thread_, nullptr, &Bridge::keys_main, this) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (threads_started_) main_loop();
  finish();
  return status_ ? exit_code(*status_) : 1;
}

std::optional<NotStarted> Bridge::start_program(const std::vector<std::string>& argv) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname(master_) == nullptr) {
    return NotStarted{1,
                      std::string("sjis-term: no pseudo-terminal: ") + std::strerror(errno) + "\n"};
  }
  const std::string slave_name = ptsname(master_);
  size_ = program_size(outer_size());
  ioctl(master_, TIOCSWINSZ, &size_);
  // The program's terminal gets the outer terminal's modes before it starts.
  // (Open until the program has it, so that the relays never find it closed.)
  const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    return NotStarted{1, std::string("sjis-term: cannot open the program's terminal: ") +
                             std::strerror(errno) + "\n"};
  }
  if (keys_are_terminal_) tcsetattr(slave, TCSANOW, &g_saved);
  // Keys from a pipe or file reach the program through a pipe, so that it
  // sees where they end; keys from a terminal through its terminal.
  int keys_pipe[2] = {-1, -1};
  if (!keys_are_terminal_ && pipe2(keys_pipe, O_CLOEXEC) != 0) {
    const int e = errno;
    close(slave);
    return NotStarted{1, std::string("sjis-term: ") + std::strerror(e) + "\n"};
  }
  keys_fd_ = keys_are_terminal_ ? master_ : keys_pipe[1];

  // The program in a session of its own, the terminal its controlling
  // terminal and its standard streams, its signals as they were when
  // sjis-term started. A signal to end by that came first: the program is
  // not started.
  const bool built_in = is_built_in_program(argv[0], beside_);
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  int e = 0;
  if (g_early_end == 0) {
    e = built_in ? fork_built_in_program(slave, keys_pipe[0])
                 : spawn_program(argv, slave_name, keys_pipe[0]);
    if (e == 0) g_child = pid_;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(slave);
  if (keys_pipe[0] >= 0) close(keys_pipe[0]);
  if (g_early_end != 0 && g_child == 0) return NotStarted{128 + g_early_end, ""};
  if (e != 0) {
    pid_ = -1;
    return NotStarted{exec_failure_code(e),
                      "sjis-term: cannot run " + argv[0] + ": " + std::strerror(e) + "\n"};
  }
  return std::nullopt;
}

int Bridge::spawn_program(const std::vector<std::string>& argv, const std::string& slave_name,
                          int keys_in) {
  // The terminal opened by the program's session leader, so that it becomes
  // its controlling terminal. (Exec alone would leave SIGPIPE ignored.)
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, slave_name.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, keys_in >= 0 ? keys_in : STDOUT_FILENO, STDIN_FILENO);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &g_changed);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const auto envp = program_environment();
  const auto args = c_arguments(argv);
  const int e = posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return e;
}

int Bridge::fork_built_in_program(int slave, int keys_in) {
  const int highest_fd = std::max({slave, master_, g_wake[0], g_wake[1], resume_pipe_[0],
                                   resume_pipe_[1], keys_in, keys_fd_, log_.fd()});
  std::vector<char*> envp = program_environment();
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) become_built_in_program(slave, keys_in, highest_fd, envp.data());
  return pid_ < 0 ? errno : 0;
}

void Bridge::await_probe() {
  std::string input;
  const auto deadline = Clock::now() + kProbeTimeout;
  while (!probe_.settled()) {
    const int left = milliseconds_until(deadline);
    if (left <= 0) break;
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    const int ready = poll(fds, 2, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (fds[1].revents & POLLIN) take_events(true);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[256];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        hang_up();
        break;
      }
      input.append(buffer, static_cast<std::size_t>(n));
      probe_.take(input);
    }
  }
  write_all(STDOUT_FILENO, kProbeErase);
  typed_ahead_ += input;
}

void Bridge::show_first_output() {
  if (program_ended_ || !typed_ahead_.empty()) return;  // keys go first
  struct pollfd fds[3] = {{master_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  int ready = 0;
  do {
    ready = poll(fds, 3, static_cast<int>(kFirstOutputWait.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || !(fds[0].revents & POLLIN)) return;
  const ssize_t n = read(master_, output_buffer_.get(), kReadSize);
  if (n > 0) show_read(static_cast<std::size_t>(n));  // else the relay finds the same
}

void Bridge::take_events(bool probing) {
  unsigned char events[64];
  for (;;) {
    const ssize_t n = read(g_wake[0], events, sizeof events);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const unsigned char event = events[i];
      if (probing && (event == SIGWINCH || event == SIGTSTP || event == SIGCONT)) {
        deferred_.push_back(event);
      } else {
        handle(event);
      }
    }
  }
}

void Bridge::handle(unsigned char event) {
  switch (event) {
    case SIGCHLD:
      reap();
      break;
    case SIGWINCH: {
      std::lock_guard lock(screen_mutex_);
      follow_size();
      break;
    }
    case SIGTSTP:
      suspend(false);
      break;
    case kSuspendKey: {
      suspend(true);
      [[maybe_unused]] const ssize_t n = write(resume_pipe_[1], "r", 1);  // the keyboard goes on
      break;
    }
    case SIGCONT:
      if (g_continued != continues_seen_) resume();
      break;
    case SIGHUP:
      hang_up();
      break;
    case SIGTERM:
    case SIGINT:
    case SIGQUIT:
      if (program_ended_) end_now_ = true;
      break;
    case kKeysEnded:
      if (keys_are_terminal_) hang_up();
      break;
    case kInterruptKey:
      end_now_ = true;
      break;
    case kOutputEnded:
      output_open_ = false;
      break;
    default:
      if (is_ending_signal(event)) die(event);
      break;
  }
}

void Bridge::reap() {
  if (pid_ <= 0 || status_) return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return;
  status_ = status;
  g_child = 0;
  ended_at_ = Clock::now();
  program_ended_ = true;
}

void Bridge::hang_up() {
  if (program_ended_ || pid_ <= 0) {
    end_now_ = true;
    return;
  }
  signal_group(pid_, SIGHUP);
  signal_group(pid_, SIGCONT);
  if (!kill_at_) kill_at_ = Clock::now() + kHangUpGrace;
}

bool Bridge::drained(Clock::time_point now) const {
  if (!output_open_ || now >= ended_at_ + kDrainMost) return true;
  const Clock::time_point last{Clock::duration{last_output_.load()}};
  return now >= std::max(last, ended_at_) + kDrainIdle;
}

void Bridge::main_loop() {
  for (;;) {
    reap();
    const auto now = Clock::now();
    if (kill_at_ && !program_ended_ && !killed_ && now >= *kill_at_) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      killed_ = true;
    }
    if (end_now_ || (program_ended_ && drained(now))) return;
    int timeout = -1;
    if (program_ended_) {
      const Clock::time_point last{Clock::duration{last_output_.load()}};
      timeout = milliseconds_until(
          std::min(ended_at_ + kDrainMost, std::max(last, ended_at_) + kDrainIdle));
    } else if (kill_at_ && !killed_) {
      timeout = milliseconds_until(*kill_at_);
    }
    struct pollfd p {
      g_wake[0], POLLIN, 0
    };
    if (poll(&p, 1, timeout) > 0) take_events(false);
  }
}

void Bridge::finish() {
  if (threads_started_) {
    // Each relay is woken until it has ended: a signal that comes just
    // before it blocks does not wake it, the next one does.
    g_stopping = true;
    for (const pthread_t thread : {output_thread_, keys_thread_}) {
      for (;;) {
        pthread_kill(thread, kWakeSignal);
        struct timespec until {};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 10'000'000;
        if (until.tv_nsec >= 1'000'000'000) {
          until.tv_nsec -= 1'000'000'000;
          ++until.tv_sec;
        }
        if (pthread_timedjoin_np(thread, nullptr, &until) == 0) break;
      }
    }
    threads_started_ = false;
  }
  if (decoder_) {
    std::string rest;
    if (colors_) colors_->finish(rest);
    if (modelled_) model().feed(rest);
    std::string out;
    decoder_->feed(rest, out);
    decoder_->finish(out);
    if (showing_ && output_ok_) output_ok_ = write_all(STDOUT_FILENO, out);
  }
  if (modelled_ && output_ok_) write_all(STDOUT_FILENO, farewell());
  restore_outer();
  if (keys_fd_ >= 0 && keys_fd_ != master_ && !keys_pipe_closed_.exchange(true)) close(keys_fd_);
  if (master_ >= 0) close(master_);
  keys_fd_ = master_ = -1;
}

void Bridge::die(int signal_number) {
  finish();
  end_by(signal_number);
}

std::string Bridge::farewell() {
  return showing_ ? model().farewell() : std::string(ScreenModel::kFarewellFromNotice);
}

ScreenModel& Bridge::model() {
  if (!model_) model_ = std::make_unique<ScreenModel>(size_.ws_row, size_.ws_col);
  return *model_;
}

void Bridge::suspend(bool whole_job) {
  std::lock_guard lock(screen_mutex_);
  if (modelled_) write_all(STDOUT_FILENO, farewell());
  restore_outer();
  struct sigaction stop {};
  struct sigaction before {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &before);
  // As the terminal driver would: the whole foreground job stops, so that
  // the shell gets the terminal back even when it waits for a parent of ours.
  if (whole_job) {
    kill(0, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
  sigaction(SIGTSTP, &before, nullptr);
  continues_seen_ = g_continued;
  if (keys_are_terminal_) apply_raw_mode();
  follow_size();
}

void Bridge::resume() {
  std::lock_guard lock(screen_mutex_);
  continues_seen_ = g_continued;
  if (keys_are_terminal_) apply_raw_mode();
  follow_size();
}

void Bridge::follow_size() {
  const struct winsize outer = outer_size();
  const struct winsize size = program_size(outer);
  if (size.ws_row != size_.ws_row || size.ws_col != size_.ws_col) {
    size_ = size;
    ioctl(master_, TIOCSWINSZ, &size_);
    if (model_) model_->resize(size_.ws_row, size_.ws_col);
  }
  if (!modelled_ || !output_ok_) return;
  if (!fits(outer)) {
    showing_ = false;
    output_ok_ = write_all(STDOUT_FILENO, size_notice(outer.ws_row, outer.ws_col, ambiguous_));
    return;
  }
  showing_ = true;
  output_ok_ = write_all(STDOUT_FILENO, model().repaint(ambiguous_));
}

void Bridge::show(std::string_view bytes) {
  log_.record("program ", bytes);
  std::string_view program = bytes;
  if (colors_) {
    coloured_.clear();
    colors_->feed(bytes, coloured_);
    program = coloured_;
  }
  const std::string_view shown = decode(*decoder_, program, decoded_);
  if (showing_ && output_ok_) output_ok_ = write_all(STDOUT_FILENO, shown);
  if (modelled_) model().feed(program);
}

void Bridge::show_read(std::size_t n) {
  std::lock_guard lock(screen_mutex_);
  show(std::string_view(output_buffer_.get(), n));
  last_output_ = Clock::now().time_since_epoch().count();
}

// Lets kWakeSignal in, the one signal a relay takes.
void take_the_wake_signal() {
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, kWakeSignal);
  pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
}

void* Bridge::output_main(void* self) {
  take_the_wake_signal();
  static_cast<Bridge*>(self)->relay_output();
  return nullptr;
}

void* Bridge::keys_main(void* self) {
  take_the_wake_signal();
  static_cast<Bridge*>(self)->relay_keys();
  return nullptr;
}

void Bridge::relay_output() {
  for (;;) {
    const ssize_t n = read(master_, output_buffer_.get(), kReadSize);
    // What was read is shown, even when the relays are to end.
    if (n > 0) show_read(static_cast<std::size_t>(n));
    if (g_stopping) return;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  post(kOutputEnded);
}

std::size_t Bridge::find_suspend_key(std::string_view keys) {
  constexpr char kCtrlZ = '\x1a';
  const cc_t last = suspend_modes_.c_cc[VSUSP];
  const bool may_suspend =
      keys.find(kCtrlZ) != std::string_view::npos ||
      (last != _POSIX_VDISABLE && keys.find(static_cast<char>(last)) != std::string_view::npos);
  if (!may_suspend || tcgetattr(master_, &suspend_modes_) != 0) return std::string_view::npos;
  const cc_t key = suspend_modes_.c_cc[VSUSP];
  if (!(suspend_modes_.c_lflag & ISIG) || key == _POSIX_VDISABLE) return std::string_view::npos;
  return keys.find(static_cast<char>(key));
}

bool Bridge::send_keys(std::string_view keys, KeyboardEncoder& encoder, std::string& out) {
  if (program_ended_ && keys.find('\x03') != std::string_view::npos) post(kInterruptKey);
  if (keys_are_terminal_) {
    for (std::size_t at; (at = find_suspend_key(keys)) != std::string_view::npos;) {
      out.clear();
      encoder.feed(keys.substr(0, at), out);
      if (!write_all(keys_fd_, out)) return false;
      keys.remove_prefix(at + 1);
      post(kSuspendKey);
      char resumed;
      while (read(resume_pipe_[0], &resumed, 1) < 0 && errno == EINTR) {
        if (g_stopping) return false;
      }
    }
  }
  out.clear();
  encoder.feed(keys, out);
  return write_all(keys_fd_, out);
}

void Bridge::relay_keys() {
  KeyboardEncoder encoder;
  std::string out;
  std::string answered;  // one read with the probe's late answers taken out
  if (keys_are_terminal_) tcgetattr(master_, &suspend_modes_);
  bool awaited = asked_ && !probe_.settled();
  log_.record("keyboard", typed_ahead_);
  bool open = typed_ahead_.empty() || send_keys(typed_ahead_, encoder, out);
  const std::size_t size = keys_are_terminal_ ? 4096 : kReadSize;
  const auto buffer = std::make_unique_for_overwrite<char[]>(size);
  while (open || keys_are_terminal_) {
    const ssize_t n = read(STDIN_FILENO, buffer.get(), size);
    if (g_stopping) return;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string_view keys(buffer.get(), static_cast<std::size_t>(n));
    log_.record("keyboard", keys);
    if (awaited) {
      answered.assign(keys);
      probe_.take(answered);
      awaited = !probe_.settled();
      keys = answered;
    }
    // A program that reads no more keys from a pipe ends their relay; from a
    // terminal, keys are still read for the suspend key and Ctrl-C.
    if (open) open = send_keys(keys, encoder, out);
  }
  if (!keys_are_terminal_ && !keys_pipe_closed_.exchange(true)) close(keys_fd_);
  post(kKeysEnded);
}

}  // namespace

int run_bridge(const Options& options, const std::vector<std::string>& argv,
               const std::string& beside) {
  RawLog log(options.log_path);
  if (!log.error().empty()) {
    std::fprintf(stderr, "sjis-term: cannot write the log %s: %s\n", options.log_path.c_str(),
                 log.error().c_str());
    return 1;
  }
  Bridge bridge(options, log, beside);
  return bridge.run(argv);
}

int run_filter(const Options& options) {
  ScreenDecoder decoder(options.ambiguous.value_or(Ambiguous::Narrow));
  std::optional<ConsoleColors> colors;
  if (options.colors == Colors::Console) colors.emplace();
  std::string coloured;
  std::vector<char> shown;
  std::vector<char> buffer(kReadSize);
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
    if (colors) {
      coloured.clear();
      colors->feed(bytes, coloured);
      bytes = coloured;
    }
    if (!write_all(STDOUT_FILENO, decode(decoder, bytes, shown))) return 1;
  }
  coloured.clear();
  if (colors) colors->finish(coloured);
  std::string rest;
  decoder.feed(coloured, rest);
  decoder.finish(rest);
  return write_all(STDOUT_FILENO, rest) ? 0 : 1;
}

int run_directly(const std::vector<std::string>& argv) {
  auto args = c_arguments(argv);
  execvp(args[0], args.data());
  const int e = errno;
  std::fprintf(stderr, "sjis-term: cannot run %s: %s\n", argv[0].c_str(), std::strerror(e));
  return exec_failure_code(e);
}

std::string program_beside_this() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  std::string dir(self);
  dir.erase(dir.rfind('/'));
  struct stat own {};
  stat(self, &own);
  for (const std::string& candidate :
       {dir + "/" + SJIS_TERM_LIBEXEC_FROM_BIN + "/yoji-hantei", dir + "/yoji-hantei"}) {
    struct stat found {};
    if (stat(candidate.c_str(), &found) != 0 || !S_ISREG(found.st_mode)) continue;
    if (found.st_dev == own.st_dev && found.st_ino == own.st_ino) continue;  // this very program
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace sjis_term
