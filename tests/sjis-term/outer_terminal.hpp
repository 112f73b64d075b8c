// The user's terminal for sjis-term's end-to-end tests: a pseudo-terminal
// whose output feeds libvterm, a UTF-8 terminal that shows ambiguous-width
// characters one cell wide and answers cursor-position reports and device
// attributes requests. Tests read the screen as a person sees it, cell by
// cell with its colours, and wait for it with a deadline. The command runs
// as the terminal's session leader, or as a job of a stand-in interactive
// shell.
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

#include "convert.hpp"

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

// What the stand-in shell writes when its job stops, and its prompt.
inline constexpr std::string_view kStoppedLine = "[1]+  Stopped";

// The screen as a person sees it: every cell with its attributes, and the cursor.
struct Snapshot {
  std::vector<std::string> rows;  // one line per row: each cell's text, attributes and colours
  std::pair<int, int> cursor;
  std::string pen;  // the attribute in force
  bool operator==(const Snapshot&) const = default;
};

// Returns where two snapshots differ, or "" when they do not.
inline std::string difference(const Snapshot& a, const Snapshot& b) {
  if (a.pen != b.pen) return "pen " + a.pen + " against " + b.pen;
  if (a.cursor != b.cursor) {
    return "cursor " + std::to_string(a.cursor.first) + "," + std::to_string(a.cursor.second) +
           " against " + std::to_string(b.cursor.first) + "," + std::to_string(b.cursor.second);
  }
  for (std::size_t r = 0; r < a.rows.size() && r < b.rows.size(); ++r) {
    if (a.rows[r] != b.rows[r]) {
      return "row " + std::to_string(r + 1) + ":\n" + a.rows[r] + "\nagainst\n" + b.rows[r];
    }
  }
  return a.rows.size() == b.rows.size() ? "" : "row counts";
}

// Returns true for a character libvterm shows two cells wide: East Asian
// wide and full-width ones.
inline bool is_wide_character(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Returns a colour as text: "-" for the default, else its palette index or RGB.
inline std::string describe(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return "-";
  if (VTERM_COLOR_IS_INDEXED(&c)) return std::to_string(c.indexed.idx);
  return std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," +
         std::to_string(c.rgb.blue);
}

// Returns what a cell shows: a blank for an empty one, nothing for the
// second half of a wide one.
inline std::string cell_text(const VTermScreenCell& cell) {
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return "";
  if (cell.chars[0] == 0) return " ";
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    text += sjis_term::utf8(cell.chars[i]);
  }
  return text;
}

// Returns the screen of vt as it stands, with the attribute in force after the cursor.
inline Snapshot snapshot_of(VTerm* vt) {
  int rows = 0;
  int cols = 0;
  vterm_get_size(vt, &rows, &cols);
  VTermScreen* screen = vterm_obtain_screen(vt);
  Snapshot shot;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    bool after_wide = false;
    for (int c = 0; c < cols; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      const bool right_half = cell.chars[0] == static_cast<std::uint32_t>(-1);
      if (right_half && after_wide) {
        after_wide = false;
        continue;  // the right half of a wide character
      }
      // A right half whose character was overwritten shows as a blank.
      if (right_half) cell.chars[0] = 0;
      after_wide = is_wide_character(cell.chars[0]);
      row += cell_text(cell) + "[" + describe(cell.fg) + "/" + describe(cell.bg) +
             (cell.attrs.bold ? "b" : "") + (cell.attrs.underline ? "u" : "") +
             (cell.attrs.reverse ? "r" : "") + (cell.attrs.blink ? "k" : "") + "]";
    }
    shot.rows.push_back(row);
  }
  VTermPos pos{};
  VTermState* state = vterm_obtain_state(vt);
  vterm_state_get_cursorpos(state, &pos);
  shot.cursor = {pos.row + 1, pos.col + 1};
  VTermValue fg{};
  VTermValue bg{};
  VTermValue reverse{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
  shot.pen = describe(fg.color) + "/" + describe(bg.color) + (reverse.boolean ? "r" : "");
  return shot;
}

class OuterTerminal {
 public:
  // Starts argv on a new terminal of rows x cols, with LANG=C.UTF-8 and then
  // the NAME=value settings of env.
  explicit OuterTerminal(std::vector<std::string> argv, Reports reports = Reports::Answer,
                         int rows = 24, int cols = 80, std::vector<std::string> env = {},
                         Session session = Session::Leader)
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
      if (session == Session::Shell) be_the_shell();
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

  // Sends signal_number to the command (with Session::Shell, to the shell).
  void signal(int signal_number) { kill(pid_, signal_number); }

  // Closes the terminal: the command's terminal hangs up. The screen is not
  // read any more.
  void hang_up() {
    close(master_);
    master_ = -1;
  }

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
      text += cell_text(cell(row, c));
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

  // Returns the cell at (row, col), both from 1.
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }

  // Returns true when every cell of row (from 1) is blank.
  bool blank_row(int row) const { return row_text(row) == std::string(static_cast<std::size_t>(cols_), ' '); }

  // Returns true when the attribute in force is the terminal's default one:
  // no rendition, the default colours.
  bool default_pen() const {
    const VTermState* state = vterm_obtain_state(vt_);
    for (const VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC,
                                 VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE}) {
      VTermValue value{};
      vterm_state_get_penattr(state, attr, &value);
      if (value.number != 0) return false;
    }
    VTermValue fg{};
    VTermValue bg{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
    return VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color);
  }

  // Returns the screen as it stands.
  Snapshot snapshot() const { return snapshot_of(vt_); }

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
      char32_t c = n == 1 ? b : b & (0x7F >> n);
      for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
        c = (c << 6) | (text[i + k] & 0x3F);
      width += is_wide(c) ? 2 : 1;
      i += n;
    }
    return width;
  }

 private:
  static bool is_wide(char32_t c) { return is_wide_character(c); }

  // The stand-in interactive shell, in the child: it runs the command as a
  // job in the foreground; when the job stops, it takes the terminal back,
  // says so, and reads a line, for which "fg" continues the job in the
  // foreground. It ends as the job ends.
  static void be_the_shell() {
    ::signal(SIGTTOU, SIG_IGN);
    ::signal(SIGTTIN, SIG_IGN);
    ::signal(SIGTSTP, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      ::signal(SIGTTOU, SIG_DFL);
      ::signal(SIGTTIN, SIG_DFL);
      ::signal(SIGTSTP, SIG_DFL);
      return;  // the job goes on to exec the command
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    for (;;) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED) < 0) continue;
      if (WIFSTOPPED(status)) {
        tcsetpgrp(STDIN_FILENO, getpgrp());
        const std::string said = "\r\n" + std::string(kStoppedLine) + "\r\n$ ";
        [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, said.data(), said.size());
        std::string line;
        char c = 0;
        while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line.push_back(c);
        if (line == "fg") {
          tcsetpgrp(STDIN_FILENO, job);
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
  static void answer(const char* s, std::size_t len, void* user) {
    auto* self = static_cast<OuterTerminal*>(user);
    const std::string_view bytes(s, len);
    const bool position = !bytes.empty() && bytes.back() == 'R';
    switch (self->reports_) {
      case Reports::Answer:
        self->write_all(bytes);
        break;
      case Reports::AnswerWide:
        // One cell further than libvterm counted the star.
        self->write_all(position ? "\x1b[1;3R" : bytes);
        break;
      case Reports::AttributesOnly:
        if (!position) self->write_all(bytes);
        break;
      case Reports::Ignore:
        break;
    }
  }

  void write_all(std::string_view bytes) {
    while (master_ >= 0 && !bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Feeds what output is ready within timeout_ms to the screen; false when none came.
  bool pump(int timeout_ms) {
    if (master_ < 0) {
      struct timespec pause {
        0, 1'000'000L * timeout_ms
      };
      nanosleep(&pause, nullptr);  // nothing to read: the command is only waited for
      return false;
    }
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
