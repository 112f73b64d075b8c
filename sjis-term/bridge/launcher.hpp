// SPDX-License-Identifier: MIT
// How the bridge starts its program: an interface with two ways, chosen by
// main. ExecLauncher execs any program; BuiltInLauncher runs the yoji-hantei
// linked into sjis-term in a forked process, left as exec would leave it,
// without a second exec (that would be half of the bridge's start).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sjis_term {

// Where the program runs: its terminal, and where its keys come from.
struct ProgramTerminal {
  int slave = -1;          // the program's terminal, open, to be its controlling terminal
  std::string slave_name;  // its path
  int keys_in = -1;        // the pipe its keys come from, or -1 for its terminal
  int highest_fd = -1;     // no descriptor of the bridge's stands above this one
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Returns 0 when argv can be started, else the errno its start would fail with.
  virtual int check(const std::vector<std::string>& argv) const = 0;
  // Starts argv in a session of its own, terminal its controlling terminal
  // and its standard streams (keys_in its standard input when open), its
  // signals as sjis-term found them, with SJIS_TERM set in its environment.
  // Sets pid and returns 0, or returns the errno of the failure. Assumes
  // every signal blocked and no other thread.
  virtual int launch(const std::vector<std::string>& argv, const ProgramTerminal& terminal,
                     pid_t& pid) = 0;
};

class ExecLauncher : public Launcher {
 public:
  int check(const std::vector<std::string>& argv) const override;
  int launch(const std::vector<std::string>& argv, const ProgramTerminal& terminal,
             pid_t& pid) override;
};

class BuiltInLauncher : public Launcher {
 public:
  int check(const std::vector<std::string>&) const override { return 0; }
  int launch(const std::vector<std::string>& argv, const ProgramTerminal& terminal,
             pid_t& pid) override;
};

// Returns the exit code for a failed start with errno e: 127 when nothing
// was found, 126 otherwise.
int start_failure_code(int e);

// Returns argv as the NULL-terminated array exec takes; valid while argv lives.
std::vector<char*> c_arguments(const std::vector<std::string>& argv);

// Returns the path of the yoji-hantei installed beside this executable, or
// an empty string when there is none.
std::string program_beside_this();

// Returns true when path names beside, the yoji-hantei beside this bridge
// (empty when there is none), which is linked into the bridge as well.
bool is_program_beside(const std::string& path, const std::string& beside);

}  // namespace sjis_term
