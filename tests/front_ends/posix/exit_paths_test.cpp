// SPDX-License-Identifier: MIT
// Every way out of the program on a pseudo-terminal: how it ends, and whether
// the terminal's modes are as they were before it started.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/sjis.hpp"
#include "support/pty_harness.hpp"

namespace yoji {
namespace {

using test::PtyProgram;

const std::string kPrompt(sj<u8" 作業番号を入力して下さい。 ">);
const std::string kWriteError = "yoji-hantei: cannot write the screen: ";

// How a run ends: with an exit code, or by a signal.
struct Ending {
  bool by_signal;
  int number;
};
constexpr Ending exit_code(int code) {
  return {false, code};
}
constexpr Ending by_signal(int signal_number) {
  return {true, signal_number};
}

// How the program is started.
enum class Start {
  AtTheMenu,           // on its controlling terminal
  NotControlling,      // the terminal is only its standard streams
  AsAJob,              // a job under a shell that takes the terminal back when it stops
  IntoAnEndingReader,  // standard output piped into a reader that exits after one byte
  IntoAFullDevice,     // standard output /dev/full
};

// What ends it once it waits at the menu.
enum class Way { Signal, Type, KeysUntilTheEnd, StopThenTermAndCont, HangUp, Nothing };

struct Row {
  const char* name;
  Start start;
  Way way;
  int detail;  // the signal sent, or the key typed
  Ending ending;
  bool modes_compared;  // false: a hang-up takes the terminal away, and its modes with it
  const char* message;  // what the program says on standard error, or nullptr
};

std::vector<std::string> command(Start start) {
  switch (start) {
    case Start::IntoAnEndingReader:
      return {"/bin/bash", "-c", "set -o pipefail; \"$0\" | head -c 1 >/dev/null", YOJI_PROGRAM};
    case Start::IntoAFullDevice:
      return {"/bin/bash", "-c", "exec \"$0\" >/dev/full", YOJI_PROGRAM};
    default:
      return {YOJI_PROGRAM};
  }
}

PtyProgram::Session session(Start start) {
  switch (start) {
    case Start::NotControlling:
      return PtyProgram::Session::NotControlling;
    case Start::AsAJob:
      return PtyProgram::Session::Shell;
    default:
      return PtyProgram::Session::Controlling;
  }
}

// Returns the wait status once the way out has been taken.
std::optional<int> take(PtyProgram& program, const Row& row) {
  switch (row.way) {
    case Way::Signal:
      program.signal(row.detail);
      break;
    case Way::Type:
      program.send(std::string(1, static_cast<char>(row.detail)));
      break;
    case Way::KeysUntilTheEnd:
      // Each wrong key draws the menu again; once the reader has gone, that write fails.
      for (int i = 0; i < 200; ++i) {
        program.send("x");
        if (const auto status = program.wait_exit(std::chrono::milliseconds(50))) return status;
      }
      break;
    case Way::StopThenTermAndCont:
      program.send("\x1a");
      if (!program.wait_stopped()) return std::nullopt;
      // What `kill %1` does once the shell has the terminal again.
      if (!program.wait_for_modes(
              [&](const termios&) { return program.foreground_group() != program.pid(); }))
        return std::nullopt;
      program.signal(SIGTERM);
      program.signal(SIGCONT);
      break;
    case Way::HangUp:
      program.hang_up();
      break;
    case Way::Nothing:
      break;
  }
  return program.wait_exit();
}

// Runs the program, takes the row's way out, and checks how it ended.
void check_row(const Row& row) {
  SCOPED_TRACE(row.name);
  PtyProgram program(command(row.start), session(row.start));
  ASSERT_TRUE(program.started());
  const bool screen_here =
      row.start != Start::IntoAnEndingReader && row.start != Start::IntoAFullDevice;
  if (screen_here) {
    ASSERT_TRUE(program.wait_for(kPrompt));
  }
  if (row.start != Start::IntoAFullDevice) {
    ASSERT_TRUE(program.wait_for_modes(test::is_raw));
  }
  const auto status = take(program, row);
  ASSERT_TRUE(status) << "the program must end";
  if (row.ending.by_signal) {
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), row.ending.number);
  } else {
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), row.ending.number);
  }
  if (row.modes_compared) {
    EXPECT_TRUE(test::same_modes(program.modes(), program.initial_modes()));
  }
  if (row.message) {
    // The one line on standard error, after everything the program drew here.
    const std::string line = kWriteError + std::string(row.message) + "\r\n";
    EXPECT_TRUE(program.wait_for(line)) << program.output();
    // Only the echo of a key typed once the modes were back may follow it.
    const std::string& output = program.output();
    const std::size_t at = output.find(kWriteError);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(output.substr(at, line.size()), line);
    EXPECT_EQ(output.find_first_not_of('x', at + line.size()), std::string::npos)
        << testing::PrintToString(output);
  } else if (screen_here) {
    EXPECT_EQ(program.output().find(kWriteError), std::string::npos);
  }
}

TEST(ExitPaths, EveryWayOutEndsAsItShouldWithTheModesAsTheyWere) {
  // Signals whose default action dumps core dump none here.
  const struct rlimit no_core { 0, 0 };
  setrlimit(RLIMIT_CORE, &no_core);
  const Row rows[] = {
      {"SIGINT", Start::AtTheMenu, Way::Signal, SIGINT, exit_code(0), true, nullptr},
      {"SIGTERM", Start::AtTheMenu, Way::Signal, SIGTERM, by_signal(SIGTERM), true, nullptr},
      {"SIGHUP", Start::AtTheMenu, Way::Signal, SIGHUP, by_signal(SIGHUP), true, nullptr},
      {"SIGQUIT", Start::AtTheMenu, Way::Signal, SIGQUIT, by_signal(SIGQUIT), true, nullptr},
      {"SIGPIPE", Start::AtTheMenu, Way::Signal, SIGPIPE, by_signal(SIGPIPE), true, nullptr},
      {"SIGABRT", Start::AtTheMenu, Way::Signal, SIGABRT, by_signal(SIGABRT), true, nullptr},
      {"SIGALRM", Start::AtTheMenu, Way::Signal, SIGALRM, by_signal(SIGALRM), true, nullptr},
      {"SIGUSR1", Start::AtTheMenu, Way::Signal, SIGUSR1, by_signal(SIGUSR1), true, nullptr},
      {"SIGUSR2", Start::AtTheMenu, Way::Signal, SIGUSR2, by_signal(SIGUSR2), true, nullptr},
      {"SIGXCPU", Start::AtTheMenu, Way::Signal, SIGXCPU, by_signal(SIGXCPU), true, nullptr},
      {"SIGXFSZ", Start::AtTheMenu, Way::Signal, SIGXFSZ, by_signal(SIGXFSZ), true, nullptr},
      {"SIGVTALRM", Start::AtTheMenu, Way::Signal, SIGVTALRM, by_signal(SIGVTALRM), true, nullptr},
      {"SIGPROF", Start::AtTheMenu, Way::Signal, SIGPROF, by_signal(SIGPROF), true, nullptr},
      {"Ctrl-C typed", Start::AtTheMenu, Way::Type, 0x03, exit_code(0), true, nullptr},
      {"Ctrl-\\ typed", Start::AtTheMenu, Way::Type, 0x1C, by_signal(SIGQUIT), true, nullptr},
      {"output into a reader that exits", Start::IntoAnEndingReader, Way::KeysUntilTheEnd, 0,
       exit_code(1), true, "Broken pipe"},
      {"SIGTERM and SIGCONT to a job stopped with Ctrl-Z", Start::AsAJob, Way::StopThenTermAndCont,
       0, by_signal(SIGTERM), true, nullptr},
      {"hang-up", Start::AtTheMenu, Way::HangUp, 0, by_signal(SIGHUP), false, nullptr},
      {"end of input", Start::NotControlling, Way::HangUp, 0, exit_code(0), false, nullptr},
      {"/dev/full", Start::IntoAFullDevice, Way::Nothing, 0, exit_code(1), true,
       "No space left on device"},
  };
  for (const Row& row : rows) check_row(row);
}

// Returns the wait status of argv run with standard input /dev/null and
// standard output out, and what it wrote on standard error.
std::pair<int, std::string> run_into(const std::vector<std::string>& argv, int out) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return {-1, ""};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(err[0]);
  int status = -1;
  if (spawned == 0) waitpid(pid, &status, 0);
  return {status, text};
}

TEST(ExitPaths, AWriteErrorEndsWithOneAndOneLineWithoutATerminalToo) {
  const std::string directory =
      std::string(YOJI_PROGRAM).substr(0, std::string(YOJI_PROGRAM).rfind('/'));
  const std::string sjis_term = directory + "/sjis-term";
  struct Case {
    std::vector<std::string> argv;
    std::string_view says;
  };
  const Case cases[] = {
      {{YOJI_PROGRAM}, "yoji-hantei: cannot write the screen: "},
      {{sjis_term, "--help"}, "sjis-term: cannot write standard output: "},
      {{sjis_term, "--version"}, "sjis-term: cannot write standard output: "},
  };
  for (const Case& c : cases) {
    if (access(c.argv[0].c_str(), X_OK) != 0) {
      ADD_FAILURE() << c.argv[0] << " is not built";
      continue;
    }
    SCOPED_TRACE(c.argv.back());
    // A full device, and a pipe whose reader has gone before the first write.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int gone[2];
    ASSERT_EQ(pipe2(gone, O_CLOEXEC), 0);
    close(gone[0]);
    for (const auto& [out, reason] :
         {std::pair{full, "No space left on device"}, std::pair{gone[1], "Broken pipe"}}) {
      const auto [status, said] = run_into(c.argv, out);
      ASSERT_TRUE(WIFEXITED(status)) << reason;
      EXPECT_EQ(WEXITSTATUS(status), 1) << reason;
      EXPECT_EQ(said, std::string(c.says) + reason + "\n");
    }
    close(full);
    close(gone[1]);
  }
}

}  // namespace
}  // namespace yoji
