#include "bridge.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>

#include "codec/keyboard_encoder.hpp"
#include "codec/screen_decoder.hpp"
#include "cursor_report.hpp"

#ifndef SJIS_TERM_LIBEXEC_FROM_BIN
#define SJIS_TERM_LIBEXEC_FROM_BIN "../libexec/yoji-hantei"
#endif

namespace sjis_term {

namespace {

using yoji::sjis::KeyboardEncoder;
using yoji::sjis::ScreenDecoder;

// The most the program's side is read at once.
constexpr std::size_t kReadSize = 65536;

// How long the terminal may take to answer the cursor-position report.
constexpr int kReportTimeoutMs = 500;
// How long the program's last output may take once it has ended.
constexpr int kDrainTimeoutMs = 200;
// An ambiguous-width character (☆) written at column 1 to measure it.
constexpr std::string_view kWidthProbe = "\r\u2606\x1b[6n";
constexpr std::string_view kEraseProbe = "\r\x1b[K";

// ---------------------------------------------------------------------------
// Signals: the handlers pass signals on to the program and wake the loop.

volatile sig_atomic_t g_child = 0;
int g_wake[2] = {-1, -1};

// Passes signal_number on to the program (unless it is for sjis-term itself)
// and wakes the loop with its number. Async-signal-safe.
void on_signal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number != SIGWINCH && signal_number != SIGCHLD && g_child > 0) {
    kill(static_cast<pid_t>(g_child), signal_number);
  }
  const auto b = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] const ssize_t n = write(g_wake[1], &b, 1);
  errno = saved_errno;
}

constexpr int kRelayedSignals[] = {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Installs handler for signal_number, restarting interrupted calls.
void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

// ---------------------------------------------------------------------------
// The outer terminal's modes, saved once and put back on every way out.

struct termios g_saved {};
volatile sig_atomic_t g_raw = 0;

// Puts the outer terminal's saved modes back; does nothing when none were changed.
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
// it is not a terminal.
bool enter_raw_mode() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
  std::atexit(restore_outer);
  apply_raw_mode();
  return true;
}

// ---------------------------------------------------------------------------
// Plain I/O helpers

// Writes all of bytes to fd; false when fd fails.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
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

// Returns the size of the outer terminal, 80x24 when it has none.
struct winsize outer_size() {
  struct winsize size {};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) return size;
  }
  size = {};
  size.ws_row = 24;
  size.ws_col = 80;
  return size;
}

// The optional log of the raw streams: one line per read, bytes outside
// printable ASCII as \xHH.
class RawLog {
 public:
  // Opens path for appending; no log when path is empty.
  explicit RawLog(const std::string& path) {
    if (!path.empty()) fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  ~RawLog() {
    if (fd_ >= 0) close(fd_);
  }
  RawLog(const RawLog&) = delete;
  RawLog& operator=(const RawLog&) = delete;
  // Returns true when a log was asked for and cannot be written.
  bool failed(const std::string& path) const { return !path.empty() && fd_ < 0; }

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
    write_all(fd_, line);
  }

 private:
  int fd_ = -1;
};

// Asks the terminal how wide it shows ☆. Keys typed meanwhile are appended
// to typed_ahead. Returns nullopt when no answer came in time.
std::optional<Ambiguous> ask_ambiguous_width(std::string& typed_ahead) {
  if (!write_all(STDOUT_FILENO, kWidthProbe)) return std::nullopt;
  std::string input;
  std::optional<Ambiguous> answer;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReportTimeoutMs);
  for (;;) {
    if (const auto report = find_cursor_report(input)) {
      answer = ambiguous_from_column(report->column);
      input.erase(report->start, report->length);
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    struct pollfd p {
      STDIN_FILENO, POLLIN, 0
    };
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    input.append(buffer, static_cast<std::size_t>(n));
  }
  write_all(STDOUT_FILENO, kEraseProbe);
  typed_ahead += input;
  return answer;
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

// Returns argv as the NULL-terminated array exec takes; valid while argv lives.
std::vector<char*> c_arguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// The child's side of the fork: the pseudo-terminal becomes its controlling
// terminal and standard streams (standard input keys_fd instead, when that
// is not -1), then argv runs. Never returns.
[[noreturn]] void start_child(const char* slave_name, const struct termios* modes,
                              const struct winsize& size, const std::vector<std::string>& argv,
                              int keys_fd, int error_pipe) {
  for (int s : kRelayedSignals) set_handler(s, SIG_DFL);
  set_handler(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setsid();
  const int slave = open(slave_name, O_RDWR);
  if (slave >= 0) {
    ioctl(slave, TIOCSCTTY, 0);
    if (modes != nullptr) tcsetattr(slave, TCSANOW, modes);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(keys_fd >= 0 ? keys_fd : slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    setenv("SJIS_TERM", SJIS_TERM_VERSION, 1);
    auto args = c_arguments(argv);
    execvp(args[0], args.data());
  }
  const int e = errno;
  [[maybe_unused]] const ssize_t n = write(error_pipe, &e, sizeof e);
  _exit(exec_failure_code(e));
}

// Room for the terminal's bytes of one read of the program's.
struct ScreenBuffer {
  std::unique_ptr<char[]> bytes{new char[ScreenDecoder::max_output(kReadSize)]};
};

// Reads what the program wrote and shows it; false once the program's side
// is closed.
bool relay_from_program(int master, ScreenDecoder& decoder, ScreenBuffer& screen, RawLog& log,
                        bool& output_ok) {
  char buffer[kReadSize];
  const ssize_t n = read(master, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  const std::string_view bytes(buffer, static_cast<std::size_t>(n));
  log.record("program ", bytes);
  const std::size_t out = decoder.decode(bytes, screen.bytes.get());
  if (output_ok) output_ok = write_all(STDOUT_FILENO, std::string_view(screen.bytes.get(), out));
  return true;
}

// The program on its pseudo-terminal.
struct Program {
  pid_t pid = -1;
  int master = -1;   // the pseudo-terminal's master side
  int keys_fd = -1;  // where its keys go: the master, or a pipe to its standard input
};

// Starts argv on a new pseudo-terminal of the outer terminal's size and
// modes (outer_modes; nullptr when there is no outer terminal, and then keys
// go through a pipe). Returns the program, or the exit code to end with when
// it could not be started (the reason written to standard error).
std::variant<Program, int> start_program(const std::vector<std::string>& argv,
                                         const struct termios* outer_modes) {
  Program program;
  program.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (program.master < 0 || grantpt(program.master) != 0 || unlockpt(program.master) != 0 ||
      ptsname(program.master) == nullptr) {
    std::fprintf(stderr, "sjis-term: no pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string slave_name = ptsname(program.master);
  const struct winsize size = outer_size();
  ioctl(program.master, TIOCSWINSZ, &size);
  // Keys from a pipe or file reach the program through a pipe, so that it
  // sees where they end; keys from a terminal through its terminal.
  int keys_pipe[2] = {-1, -1};
  int error_pipe[2] = {-1, -1};
  if ((outer_modes == nullptr && pipe2(keys_pipe, O_CLOEXEC) != 0) ||
      pipe2(error_pipe, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "sjis-term: %s\n", std::strerror(errno));
    return 1;
  }
  program.pid = fork();
  if (program.pid == 0) {
    close(error_pipe[0]);
    start_child(slave_name.c_str(), outer_modes, size, argv, keys_pipe[0], error_pipe[1]);
  }
  close(error_pipe[1]);
  if (keys_pipe[0] >= 0) close(keys_pipe[0]);
  program.keys_fd = outer_modes != nullptr ? program.master : keys_pipe[1];
  if (program.pid < 0) {
    std::fprintf(stderr, "sjis-term: cannot start %s: %s\n", argv[0].c_str(), std::strerror(errno));
    return 1;
  }
  g_child = program.pid;
  // The pipe closes on exec; an errno on it means exec failed.
  int exec_errno = 0;
  ssize_t got;
  do {
    got = read(error_pipe[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  close(error_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    waitpid(program.pid, nullptr, 0);
    g_child = 0;
    std::fprintf(stderr, "sjis-term: cannot run %s: %s\n", argv[0].c_str(),
                 std::strerror(exec_errno));
    return exec_failure_code(exec_errno);
  }
  fcntl(program.master, F_SETFL, fcntl(program.master, F_GETFL) | O_NONBLOCK);
  fcntl(program.keys_fd, F_SETFL, fcntl(program.keys_fd, F_GETFL) | O_NONBLOCK);
  return program;
}

// Returns where the program's terminal has its suspend key (Ctrl-Z) in
// bytes, when it would stop the program for it; npos otherwise.
std::size_t find_suspend_key(int master, std::string_view bytes) {
  struct termios modes {};
  if (tcgetattr(master, &modes) != 0 || !(modes.c_lflag & ISIG)) return std::string_view::npos;
  const cc_t key = modes.c_cc[VSUSP];
  if (key == _POSIX_VDISABLE) return std::string_view::npos;
  return bytes.find(static_cast<char>(key));
}

// The suspend key: the program runs in a session of its own, where the
// system would discard its stop, so the bridge stops instead, as a job of
// the user's shell, with the outer terminal restored; raw mode again, and the
// size passed on, once it is continued.
void suspend(int master) {
  restore_outer();
  set_handler(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  apply_raw_mode();
  const struct winsize now = outer_size();
  ioctl(master, TIOCSWINSZ, &now);
}

// Relays keys (typed_ahead first) and output until the program ends, then
// shows what it wrote last. Returns its wait status. With
// report_may_come_late, a cursor-position report among the keys is the
// terminal's late answer and is dropped.
int relay(Program& program, ScreenDecoder& decoder, RawLog& log, std::string_view typed_ahead,
          bool report_may_come_late) {
  KeyboardEncoder encoder;
  ScreenBuffer screen;
  std::string to_program;
  log.record("keyboard", typed_ahead);
  encoder.feed(typed_ahead, to_program);
  bool keyboard_open = true;
  bool program_open = true;
  bool output_ok = true;
  std::optional<int> status;
  while (!status) {
    if (!program_open) {
      int s = 0;
      while (waitpid(program.pid, &s, 0) < 0 && errno == EINTR) {
      }
      status = s;
      break;
    }
    if (!keyboard_open && to_program.empty() && program.keys_fd != program.master &&
        program.keys_fd >= 0) {
      close(program.keys_fd);  // the end of the keys
      program.keys_fd = -1;
    }
    struct pollfd fds[4] = {
        {program.master, POLLIN, 0},
        {keyboard_open ? STDIN_FILENO : -1, POLLIN, 0},
        {g_wake[0], POLLIN, 0},
        {to_program.empty() ? -1 : program.keys_fd, POLLOUT, 0},
    };
    if (poll(fds, 4, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents & POLLIN) {
      unsigned char signals[64];
      const ssize_t n = read(g_wake[0], signals, sizeof signals);
      for (ssize_t i = 0; i < n; ++i) {
        if (signals[i] == SIGWINCH) {
          const struct winsize now = outer_size();
          ioctl(program.master, TIOCSWINSZ, &now);
        }
      }
      int s = 0;
      if (waitpid(program.pid, &s, WNOHANG) == program.pid) status = s;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      program_open = relay_from_program(program.master, decoder, screen, log, output_ok);
    }
    if (fds[3].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = write(program.keys_fd, to_program.data(), to_program.size());
      if (n > 0) {
        to_program.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        to_program.clear();  // the program reads no more
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        std::string bytes(buffer, static_cast<std::size_t>(n));
        log.record("keyboard", bytes);
        if (report_may_come_late) {
          if (const auto report = find_cursor_report(bytes)) {
            bytes.erase(report->start, report->length);
            report_may_come_late = false;
          }
        }
        if (program.keys_fd == program.master) {
          for (std::size_t at; (at = find_suspend_key(program.master, bytes)) != bytes.npos;) {
            encoder.feed(std::string_view(bytes).substr(0, at), to_program);
            bytes.erase(0, at + 1);
            suspend(program.master);
          }
        }
        encoder.feed(bytes, to_program);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        keyboard_open = false;
      }
    }
  }
  g_child = 0;

  // The program has ended: show what it wrote last.
  for (bool open = program_open; open;) {
    struct pollfd p {
      program.master, POLLIN, 0
    };
    if (poll(&p, 1, kDrainTimeoutMs) <= 0) break;
    open = relay_from_program(program.master, decoder, screen, log, output_ok);
  }
  const std::size_t rest = decoder.finish(screen.bytes.get());
  if (output_ok) write_all(STDOUT_FILENO, std::string_view(screen.bytes.get(), rest));
  if (program.keys_fd >= 0 && program.keys_fd != program.master) close(program.keys_fd);
  close(program.master);
  return status.value_or(1 << 8);
}

}  // namespace

int run_bridge(const Options& options, const std::vector<std::string>& argv) {
  RawLog log(options.log_path);
  if (log.failed(options.log_path)) {
    std::fprintf(stderr, "sjis-term: cannot write the log %s: %s\n", options.log_path.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  for (int s : kRelayedSignals) set_handler(s, on_signal);
  set_handler(SIGPIPE, SIG_IGN);

  const bool outer_is_terminal = enter_raw_mode();
  const struct termios outer_modes = g_saved;
  std::string typed_ahead;
  std::optional<Ambiguous> ambiguous = options.ambiguous;
  bool report_may_come_late = false;
  if (!ambiguous && outer_is_terminal && isatty(STDOUT_FILENO)) {
    ambiguous = ask_ambiguous_width(typed_ahead);
    report_may_come_late = !ambiguous;
  }
  auto started = start_program(argv, outer_is_terminal ? &outer_modes : nullptr);
  if (const int* code = std::get_if<int>(&started)) {
    restore_outer();
    return *code;
  }
  Program& program = std::get<Program>(started);
  ScreenDecoder decoder(ambiguous.value_or(Ambiguous::Narrow));
  const int status = relay(program, decoder, log, typed_ahead, report_may_come_late);
  restore_outer();
  return exit_code(status);
}

int run_filter(const Options& options) {
  ScreenDecoder decoder(options.ambiguous.value_or(Ambiguous::Narrow));
  ScreenBuffer screen;
  char buffer[kReadSize];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t out =
        decoder.decode(std::string_view(buffer, static_cast<std::size_t>(n)), screen.bytes.get());
    if (!write_all(STDOUT_FILENO, std::string_view(screen.bytes.get(), out))) return 1;
  }
  const std::size_t out = decoder.finish(screen.bytes.get());
  return write_all(STDOUT_FILENO, std::string_view(screen.bytes.get(), out)) ? 0 : 1;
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
