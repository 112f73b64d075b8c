// SPDX-License-Identifier: MIT
// Times commands on a pseudo-terminal as a user's terminal sees them, each
// command in turn, many times, so that all see the machine at the same
// moment. The terminal answers a cursor-position report as one that shows
// ☆ one cell wide (column 2), and the device attributes request as a VT100.
//
//   terminal_timer first-screen[:attributes|:silent] [ROUNDSx]RUNS NAME MARKER COMMAND...
//                  [-- NAME MARKER COMMAND...]
//     the time from the start of the command until MARKER has been shown
//     (the end of the program's first screen); with :attributes the
//     terminal answers only the device attributes, with :silent nothing;
//     each round runs every command RUNS times, in turn;
//   terminal_timer echo [ROUNDSx]KEYS NAME MARKER COMMAND... [-- ...]
//     each round starts every command, and once MARKER has been shown, the
//     keys 2, 1 Return, 3 Return lead to the height field; then KEYS keys
//     are typed, 1 and Backspace by turns, one to each command in turn,
//     timing each key until its echo (1, or Backspace blank Backspace) has
//     been shown, and reading the CPU time that the command's process (all
//     its threads) and its children take for the keys;
//   terminal_timer memory=KEYS_FILE RUNS NAME MARKER COMMAND... [-- ...]
//     once MARKER has been shown, the keys of KEYS_FILE (a session that its
//     last key ends) are typed one at a time, and before the last, the peak
//     memory (VmHWM) of the command's process and of the largest of its
//     children is read, in kilobytes.
//
// MARKER is C-escaped (\xHH). Prints a line per command, "name median_us
// fastest_us ratio cpu_us children_cpu_us": the median of the rounds'
// medians, the fastest run, the median of the rounds' ratios of its median to
// the last command's, and for echo the median of the rounds' CPU time a key
// (else 0). For memory, "name peak_kb children_peak_kb ratio": the largest of
// the runs, and its ratio to the last command's. Exits with 1 when a command
// does not show what it should within ten seconds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/proc.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Command {
  std::string name;
  std::string marker;
  std::vector<std::string> argv;
  std::vector<double> values;        // one figure a run, of this round
  std::vector<double> child_values;  // memory: its largest child's, a run
  std::vector<double> all_values;    // every run's, of every round
  std::vector<double> medians;       // each round's median of values
  std::vector<double> ratios;        // each round's median over the last command's
  std::vector<double> cpu;           // echo: each round's CPU time a key, its process's
  std::vector<double> children_cpu;  // and its children's
};

// Returns the median of v (not empty).
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Returns s with its \xHH escapes replaced by the bytes.
std::string unescaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Returns s with the bytes outside printable ASCII as \xHH.
std::string escaped(std::string_view s) {
  std::string out;
  for (const char c : s) {
    char hex[8];
    const auto b = static_cast<unsigned char>(c);
    std::snprintf(hex, sizeof hex, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02x", b);
    out += hex;
  }
  return out;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "terminal_timer: %s\n", what.c_str());
  std::exit(1);
}

// What the terminal answers.
enum class Answers { Both, AttributesOnly, Nothing };

// A command on a new 80x24 pseudo-terminal, its session leader.
class Session {
 public:
  explicit Session(const std::vector<std::string>& argv, Answers answers = Answers::Both)
      : answers_(answers) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) fail("no pseudo-terminal");
    const std::string slave = ptsname(master_);
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    start_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int tty = open(slave.c_str(), O_RDWR);
      ioctl(tty, TIOCSCTTY, 0);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      if (tty > 2) close(tty);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      unsetenv("SJIS_TERM");
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    kill(pid_, SIGKILL);
    close(master_);
    waitpid(pid_, nullptr, 0);
  }

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return start_; }
  std::size_t shown() const { return output_.size(); }

  void type(std::string_view keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      fail("cannot type");
    }
  }

  // Reads, answering the terminal's requests, until text appears at or
  // after offset from; returns when it did.
  Clock::time_point wait_for(std::string_view text, std::size_t from = 0) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (output_.size() >= from && output_.find(text, from) != std::string::npos) {
        return Clock::now();
      }
      if (Clock::now() > deadline) fail("not shown within ten seconds: " + escaped(text));
      if (read_some(100) < 0) fail("the command ended");
    }
  }

  // Reads until nothing more comes for quiet_ms.
  void wait_quiet(int quiet_ms) {
    while (read_some(quiet_ms) > 0) {
    }
  }

 private:
  // Reads what comes within timeout_ms and answers it; returns the bytes
  // read, 0 when none came, below 0 when the command has ended.
  ssize_t read_some(int timeout_ms) {
    struct pollfd p {
      master_, POLLIN, 0
    };
    if (poll(&p, 1, timeout_ms) <= 0) return 0;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return -1;
    const std::size_t before = output_.size();
    output_.append(buffer, static_cast<std::size_t>(n));
    answer(before);
    return n;
  }

  // Answers the requests in the output from offset from on (one may have
  // begun just before it) that are not answered yet.
  void answer(std::size_t from) {
    const std::size_t start = std::max(from >= 4 ? from - 4 : 0, answered_);
    for (const auto& [request, reply] :
         {std::pair<std::string_view, std::string_view>{"\x1b[6n", "\x1b[1;2R"},
          {"\x1b[c", "\x1b[?1;2c"}}) {
      const bool position = request == "\x1b[6n";
      const bool answered =
          answers_ == Answers::Both || (answers_ == Answers::AttributesOnly && !position);
      for (std::size_t at = output_.find(request, start); at != std::string::npos;
           at = output_.find(request, at + 1)) {
        if (answered) type(reply);
        answered_ = std::max(answered_, at + request.size());
      }
    }
  }

  Answers answers_;
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point start_;
  std::string output_;
  std::size_t answered_ = 0;  // requests before this offset are answered
};

double microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// One run of c: the time until its first screen.
void time_first_screen(Command& c, Answers answers) {
  Session session(c.argv, answers);
  const auto shown = session.wait_for(c.marker);
  c.values.push_back(microseconds(shown - session.started()));
}

// Returns the CPU time, in microseconds, that the threads of process pid
// have taken (their schedstat); 0 once it has ended.
double cpu_us(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream file(task.path() / "schedstat");
    double ns = 0;
    if (file >> ns) total += ns / 1000;
  }
  return total;
}

// Returns the CPU time, in microseconds, of pid's threads, and of its
// children's (those of any of its threads).
std::pair<double, double> cpu_with_children_us(pid_t pid) {
  double children = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    for (const pid_t child : yoji::test::children(std::stoi(task.path().filename().string()))) {
      children += cpu_us(child);
    }
  }
  return {cpu_us(pid), children};
}

// One round of echo: every command started and led to the height field, then
// keys keys typed, one to each command in turn, each timed until its echo.
void time_echo_round(std::vector<Command>& commands, int keys) {
  std::vector<std::unique_ptr<Session>> sessions;
  std::vector<std::pair<double, double>> before;
  for (const auto& c : commands) {
    sessions.push_back(std::make_unique<Session>(c.argv));
    sessions.back()->wait_for(c.marker);
    for (const char* key : {"2", "1\r", "3\r"}) {
      sessions.back()->type(key);
      sessions.back()->wait_quiet(100);
    }
  }
  for (const auto& session : sessions) before.push_back(cpu_with_children_us(session->pid()));
  for (int i = 0; i < keys; ++i) {
    const bool digit = i % 2 == 0;
    for (std::size_t k = 0; k < commands.size(); ++k) {
      Session& session = *sessions[k];
      const std::size_t from = session.shown();
      const auto start = Clock::now();
      session.type(digit ? "1" : "\x08");
      const auto shown = session.wait_for(digit ? "1" : "\x08 \x08", from);
      commands[k].values.push_back(microseconds(shown - start));
    }
  }
  for (std::size_t k = 0; k < commands.size(); ++k) {
    const auto [own, children] = cpu_with_children_us(sessions[k]->pid());
    commands[k].cpu.push_back((own - before[k].first) / keys);
    commands[k].children_cpu.push_back((children - before[k].second) / keys);
  }
}

// One run of c: the peak memory of its process and of its largest child over
// a full run, read before the last key ends it.
void measure_memory(Command& c, std::string_view keys) {
  Session session(c.argv);
  session.wait_for(c.marker);
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    session.type(keys.substr(i, 1));
    session.wait_quiet(20);
  }
  session.wait_quiet(100);
  long largest_child = 0;
  for (const pid_t child : yoji::test::children(session.pid())) {
    largest_child = std::max(largest_child, yoji::test::status_field(child, "VmHWM"));
  }
  c.all_values.push_back(static_cast<double>(yoji::test::status_field(session.pid(), "VmHWM")));
  c.child_values.push_back(static_cast<double>(largest_child));
  session.type(keys.substr(keys.size() - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(
        stderr,
        "usage: %s first-screen|echo|memory=KEYS_FILE [ROUNDSx]RUNS NAME MARKER COMMAND... [-- "
        "NAME MARKER COMMAND...]\n",
        argv[0]);
    return 2;
  }
  std::string mode = argv[1];
  Answers answers = Answers::Both;
  std::string session_keys;
  if (mode.starts_with("memory=")) {
    std::ifstream file(mode.substr(7), std::ios::binary);
    session_keys.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (session_keys.empty()) fail("no keys in " + mode.substr(7));
    mode = "memory";
  } else if (mode == "first-screen:attributes") {
    answers = Answers::AttributesOnly;
    mode = "first-screen";
  } else if (mode == "first-screen:silent") {
    answers = Answers::Nothing;
    mode = "first-screen";
  }
  // [ROUNDSx]RUNS
  const char* times = argv[2];
  const char* x = std::strchr(times, 'x');
  const int rounds = x != nullptr ? std::atoi(times) : 1;
  const int runs = std::atoi(x != nullptr ? x + 1 : times);
  std::vector<Command> commands;
  for (int i = 3; i < argc;) {
    Command c;
    c.name = argv[i++];
    if (i >= argc) break;
    c.marker = unescaped(argv[i++]);
    while (i < argc && std::string_view(argv[i]) != "--") c.argv.emplace_back(argv[i++]);
    ++i;
    if (!c.argv.empty()) commands.push_back(std::move(c));
  }
  if (commands.empty() || rounds < 1 || runs < 1 ||
      (mode != "first-screen" && mode != "echo" && mode != "memory")) {
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  for (int round = 0; round < rounds; ++round) {
    for (auto& c : commands) c.values.clear();
    if (mode == "echo") time_echo_round(commands, runs);
    for (int run = 0; run < runs && mode != "echo"; ++run) {
      for (auto& c : commands) {
        if (mode == "first-screen") {
          time_first_screen(c, answers);
        } else {
          measure_memory(c, session_keys);
        }
      }
    }
    if (mode == "memory") continue;
    for (auto& c : commands) {
      c.medians.push_back(median(c.values));
      c.ratios.push_back(c.medians.back() / median(commands.back().values));
      c.all_values.insert(c.all_values.end(), c.values.begin(), c.values.end());
    }
  }
  const auto largest = [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  };
  if (mode == "memory") {
    const double base = largest(commands.back().all_values);
    for (const auto& c : commands) {
      std::printf("%s %.0f %.0f %.2f\n", c.name.c_str(), largest(c.all_values),
                  largest(c.child_values), largest(c.all_values) / base);
    }
    return 0;
  }
  for (const auto& c : commands) {
    std::printf("%s %.0f %.0f %.2f %.1f %.1f\n", c.name.c_str(), median(c.medians),
                *std::min_element(c.all_values.begin(), c.all_values.end()), median(c.ratios),
                c.cpu.empty() ? 0.0 : median(c.cpu),
                c.children_cpu.empty() ? 0.0 : median(c.children_cpu));
  }
  return 0;
}
