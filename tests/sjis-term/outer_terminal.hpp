// SPDX-License-Identifier: MIT
// The user's terminal for sjis-term's end-to-end tests: a pseudo-terminal
// whose output feeds libvterm, a UTF-8 terminal that shows ambiguous-width
// characters one cell wide and answers cursor-position reports and device
// attributes requests. Tests read the screen as a person sees it, cell by
// cell with its attributes, and wait for it with a deadline. The command
// runs as the terminal's session leader, or as a job of a stand-in
// interactive shell.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/utf8.hpp"
#include "support/proc.hpp"
#include "support/pty.hpp"
#include "support/vterm_screen.hpp"

namespace sjis_term::test {

using namespace std::chrono_literals;

// How the terminal answers a cursor-position report and a device attributes request.
enum class Reports {
  Answer,          // as libvterm does: ☆ takes one cell
  AnswerWide,      // as a terminal that shows ☆ two cells wide
  AttributesOnly,  // the attributes, but not the position
  Ignore,          // neither
};

// How the command holds the terminal.
enum class Session {
  Leader,  // the terminal's session leader: it gets SIGHUP when the terminal hangs up
  Shell,   // a job of a stand-in interactive shell, which reports a stopped job and takes "fg"
};

// What the stand-in shell writes when its job stops, before its prompt.
inline constexpr std::string_view kStoppedLine = "[1]+  Stopped";

// The main menu's prompt as the bridge shows it, in UTF-8.
inline constexpr std::string_view kMenuPrompt = " 作業番号を入力して下さい。 ";

// Returns the whole of screen as a person sees it: its text, then its
// attribute map (the cursor, the attribute in force, every cell's attribute).
inline std::string snapshot_of(const yoji::test::VtermScreen& screen) {
  return screen.text() + screen.attribute_map();
}

class OuterTerminal {
 public:
  // Starts argv on a new terminal of rows x cols, with LANG=C.UTF-8 and then
  // the NAME=value settings of env.
  explicit OuterTerminal(std::vector<std::string> argv, Reports reports = Reports::Answer,
                         int rows = 24, int cols = 80, std::vector<std::string> env = {},
                         Session session = Session::Leader)
      : reports_(reports), screen_(rows, cols) {
    screen_.on_answer([this](std::string_view bytes) { answer(bytes); });
    pty_ = yoji::test::open_pty(rows, cols);
    if (!pty_.ok()) return;
    const int tty = pty_.slave;
    pid_ = yoji::test::start_on_pty(pty_, std::move(argv), true, std::move(env), [session, tty] {
      setenv("LANG", "C.UTF-8", 1);
      setenv("TERM", "xterm", 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      unsetenv("SJIS_TERM");
      if (session == Session::Shell) be_the_shell(tty);
    });
  }
  OuterTerminal(const OuterTerminal&) = delete;
  OuterTerminal& operator=(const OuterTerminal&) = delete;
  // A command still running is killed with all its descendants, which may
  // sit in sessions of their own and ignore the hang-up.
  ~OuterTerminal() {
    if (pid_ > 0 && !status_) {
      std::vector<pid_t> tree{pid_};
      for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const pid_t child : yoji::test::children(tree[i])) tree.push_back(child);
      }
      for (const pid_t p : tree) kill(p, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    yoji::test::close_pty(pty_);
  }

  bool started() const { return pid_ > 0; }
  // Returns the command's process.
  pid_t pid() const { return pid_; }

  // Writes bytes to the terminal as if typed.
  void type(std::string_view bytes) { yoji::test::write_all(pty_.master, bytes); }

  // Sends signal_number to the command (with Session::Shell, to the shell).
  void signal(int signal_number) { kill(pid_, signal_number); }

  // Closes the terminal: the command's terminal hangs up. Nothing more is
  // read from it.
  void hang_up() {
    close(pty_.master);
    pty_.master = -1;
  }

  // Changes the terminal's size, as a user resizing the window.
  void resize(int rows, int cols) {
    screen_.resize(rows, cols);
    yoji::test::set_window_size(pty_.master, rows, cols);
  }

  // Returns the text shown in cells columns from (row, col), both from 1: a
  // blank for an empty cell, a double-width character once for its two cells.
  std::string text_at(int row, int col, int cells) const {
    return screen_.text_at(row, col, cells);
  }
  std::string row_text(int row) const { return screen_.row_text(row); }

  // Returns true when some row shows text.
  bool shows(std::string_view text) const { return screen_.shows(text); }

  // Returns the screen as the user sees it, attributes included.
  const yoji::test::VtermScreen& screen() const { return screen_; }

  // Returns the cursor as (row, column), both from 1.
  std::pair<int, int> cursor() const { return screen_.cursor(); }

  // Returns the screen as it stands, text and attributes.
  std::string snapshot() const { return snapshot_of(screen_); }

  // Returns true when every cell of row (from 1) is blank.
  bool blank_row(int row) const {
    return row_text(row).find_first_not_of(' ') == std::string::npos;
  }

  // Returns true when the attribute in force is the terminal's default one.
  bool default_pen() const { return screen_.pen() == yoji::test::CellStyle{}; }

  int bells() const { return screen_.bells(); }
  // Returns every byte the terminal has received.
  const std::string& received() const { return received_; }

  // Returns true once pred() holds, reading output meanwhile; false when the
  // deadline passes first.
  template <typename Pred>
  bool wait_until(Pred pred, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      if (pred()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pump(static_cast<int>(std::min<long long>(left.count(), 20)));
    }
  }

  // Waits until text stands at (row, col).
  bool wait_for_text(int row, int col, std::string_view text,
                     std::chrono::milliseconds deadline = 10s) {
    const int cells = static_cast<int>(display_width(text));
    return wait_until([&] { return text_at(row, col, cells) == text; }, deadline);
  }

  // Returns the exit code (128 + signal when a signal ended it) once the
  // command has ended and its output is read; nullopt at the deadline.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline = 10s) {
    const bool ended = wait_until(
        [&] {
          int status = 0;
          if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
          return status_.has_value();
        },
        deadline);
    if (!ended) return std::nullopt;
    while (pump(0)) {
    }
    if (WIFEXITED(*status_)) return WEXITSTATUS(*status_);
    return 128 + WTERMSIG(*status_);
  }

  // Returns the terminal's modes now, and as they were before the command started.
  struct termios modes() const {
    struct termios t {};
    tcgetattr(pty_.slave, &t);
    return t;
  }
  const struct termios& initial_modes() const { return pty_.initial; }

  // Returns the columns text takes on this terminal: two for a CJK character
  // (U+1100 and up), one for anything else.
  static std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
      const auto b = static_cast<std::uint8_t>(text[i]);
      const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = n == 1 ? b : static_cast<char32_t>(b & (0x7F >> n));
      for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
        c = (c << 6) | static_cast<char32_t>(text[i + k] & 0x3F);
      width += is_wide(c) ? 2u : 1u;
      i += n;
    }
    return width;
  }

 private:
  // As libvterm counts: East Asian wide and full-width characters.
  static bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
  }

  // The stand-in interactive shell, in the child, on the terminal tty: it
  // runs the command as a job in the foreground; when the job stops, it
  // takes the terminal back, says so, and reads a line, for which "fg"
  // continues the job in the foreground and "kill %1" ends it from the
  // background. It ends as the job ends.
  static void be_the_shell(int tty) {
    ::signal(SIGTTOU, SIG_IGN);
    ::signal(SIGTTIN, SIG_IGN);
    ::signal(SIGTSTP, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(tty, getpid());
      ::signal(SIGTTOU, SIG_DFL);
      ::signal(SIGTTIN, SIG_DFL);
      ::signal(SIGTSTP, SIG_DFL);
      return;  // the job goes on to run the command
    }
    setpgid(job, job);
    tcsetpgrp(tty, job);
    for (;;) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED) < 0) continue;
      if (WIFSTOPPED(status)) {
        tcsetpgrp(tty, getpgrp());
        yoji::test::write_all(tty, "\r\n" + std::string(kStoppedLine) + "\r\n$ ");
        std::string line;
        char c = 0;
        while (read(tty, &c, 1) == 1 && c != '\n') line.push_back(c);
        if (line == "fg") {
          tcsetpgrp(tty, job);
          kill(-job, SIGCONT);
        } else if (line == "kill %1") {
          // As a shell ends a stopped job: SIGTERM, then SIGCONT, in the background.
          kill(-job, SIGTERM);
          kill(-job, SIGCONT);
        }
        continue;
      }
      if (WIFSIGNALED(status)) {
        ::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
  }

  // What libvterm sends back to the command: the answers to cursor-position
  // reports (ending in R) and device attributes requests (ending in c).
  void answer(std::string_view bytes) {
    const bool position = !bytes.empty() && bytes.back() == 'R';
    switch (reports_) {
      case Reports::Answer:
        yoji::test::write_all(pty_.master, bytes);
        break;
      case Reports::AnswerWide:
        // One cell further than libvterm counted the star.
        yoji::test::write_all(pty_.master, position ? std::string_view("\x1b[1;3R") : bytes);
        break;
      case Reports::AttributesOnly:
        if (!position) yoji::test::write_all(pty_.master, bytes);
        break;
      case Reports::Ignore:
        break;
    }
  }

  // Feeds what output is ready within timeout_ms to the screen; false when none came.
  bool pump(int timeout_ms) {
    if (pty_.master < 0) {
      // Hung up: nothing to read, the command is only waited for.
      struct timespec pause {
        0, 1'000'000L * timeout_ms
      };
      nanosleep(&pause, nullptr);
      return false;
    }
    std::string chunk;
    if (yoji::test::read_ready(pty_.master, timeout_ms, chunk) != yoji::test::Ready::Data)
      return false;
    received_ += chunk;
    screen_.feed(chunk);
    return true;
  }

  Reports reports_;
  yoji::test::VtermScreen screen_;
  yoji::test::PtyPair pty_;
  std::string received_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace sjis_term::test
