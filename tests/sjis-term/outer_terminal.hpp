// The user's terminal for sjis-term's end-to-end tests: a pseudo-terminal
// whose output feeds libvterm, a UTF-8 terminal that shows ambiguous-width
// characters one cell wide and answers cursor-position reports. Tests read
// the screen as a person sees it, cell by cell, and wait for it with a
// deadline.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/utf8.hpp"

namespace sjis_term::test {

using namespace std::chrono_literals;

// How the terminal answers a cursor-position report.
enum class Reports {
  Answer,      // as libvterm does: ☆ takes one cell
  AnswerWide,  // as a terminal that shows ☆ two cells wide
  Ignore,      // not at all
};

class OuterTerminal {
 public:
  // Starts argv on a new terminal of rows x cols, with LANG=C.UTF-8 and then
  // the NAME=value settings of env.
  explicit OuterTerminal(std::vector<std::string> argv, Reports reports = Reports::Answer,
                         int rows = 24, int cols = 80, std::vector<std::string> env = {})
      : reports_(reports), rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.bell = [](void* self) {
      ++static_cast<OuterTerminal*>(self)->bells_;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, &OuterTerminal::answer, this);

    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slave_name = ptsname(master_);
    slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
    tcgetattr(slave_, &initial_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int tty = open(slave_name.c_str(), O_RDWR);
      ioctl(tty, TIOCSCTTY, 0);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      setenv("LANG", "C.UTF-8", 1);
      setenv("TERM", "xterm", 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      unsetenv("SJIS_TERM");
      for (auto& e : env) putenv(e.data());
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  OuterTerminal(const OuterTerminal&) = delete;
  OuterTerminal& operator=(const OuterTerminal&) = delete;
  ~OuterTerminal() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    vterm_free(vt_);
  }

  bool started() const { return pid_ > 0; }

  // Writes bytes to the terminal as if typed.
  void type(std::string_view bytes) { write_all(bytes); }

  // Sends signal_number to the command.
  void signal(int signal_number) { kill(pid_, signal_number); }

  // Changes the terminal's size, as a user resizing the window.
  void resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Returns the text shown in cells columns from (row, col), both from 1: a
  // blank for an empty cell, a double-width character once for its two cells.
  std::string text_at(int row, int col, int cells) const {
    std::string text;
    for (int c = col; c < col + cells && c <= cols_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
      if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // second half of a wide one
      if (cell.chars[0] == 0) {
        text.push_back(' ');
        continue;
      }
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        text += yoji::sjis::utf8(cell.chars[i]);
      }
    }
    return text;
  }
  std::string row_text(int row) const { return text_at(row, 1, cols_); }

  // Returns true when some row shows text.
  bool shows(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r) {
      if (row_text(r).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Returns the cursor as (row, column), both from 1.
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }

  int bells() const { return bells_; }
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
    tcgetattr(slave_, &t);
    return t;
  }
  const struct termios& initial_modes() const { return initial_; }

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

  // What libvterm sends back to the command: the cursor-position reports.
  static void answer(const char* s, std::size_t len, void* user) {
    auto* self = static_cast<OuterTerminal*>(user);
    switch (self->reports_) {
      case Reports::Answer:
        self->write_all(std::string_view(s, len));
        break;
      case Reports::AnswerWide:
        // One cell further than libvterm counted the star.
        self->write_all("\x1b[1;3R");
        break;
      case Reports::Ignore:
        break;
    }
  }

  void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Feeds what output is ready within timeout_ms to the screen; false when none came.
  bool pump(int timeout_ms) {
    struct pollfd p {
      master_, POLLIN, 0
    };
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    return true;
  }

  Reports reports_;
  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int bells_ = 0;
  std::string received_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  struct termios initial_ {};
  std::optional<int> status_;
};

}  // namespace sjis_term::test
