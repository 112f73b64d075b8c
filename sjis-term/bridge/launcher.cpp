// SPDX-License-Identifier: MIT
#include "sjis-term/bridge/launcher.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front_ends/posix/posix_program.hpp"
#include "sjis-term/bridge/signals.hpp"
#include "terminal_posix/terminal_session.hpp"

extern char** environ;

#ifndef SJIS_TERM_LIBEXEC_FROM_BIN
#define SJIS_TERM_LIBEXEC_FROM_BIN "../libexec/yoji-hantei"
#endif
#ifndef SJIS_TERM_VERSION
#define SJIS_TERM_VERSION "0"
#endif

namespace sjis_term {

namespace {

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

// Returns 0 when path is a file exec can start, else the errno it would fail with.
int check_file(const std::string& path) {
  struct stat found {};
  if (stat(path.c_str(), &found) != 0) return errno;
  if (!S_ISREG(found.st_mode)) return EACCES;
  return access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

// Leaves this forked process as exec would leave a new program: the
// descriptors marked close-on-exec closed (all of them up to highest_fd), the
// signals whose action the bridge set at their defaults, no signal blocked,
// no terminal session, the C locale. Assumes every signal is blocked.
void reset_as_exec_would(int highest_fd) {
  for (int fd = STDERR_FILENO + 1; fd <= highest_fd; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) != 0) close(fd);
  }
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&changed_signals(), s) == 1) signal(s, SIG_DFL);
  }
  yoji::TerminalSession::forget_active();
  std::setlocale(LC_ALL, "C");
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In a forked copy of this process: becomes the built-in program in a
// session of its own on terminal, with envp as its environment; ends with
// the program.
[[noreturn]] void become_built_in_program(const ProgramTerminal& terminal, char** envp) {
  setsid();
  const int tty = terminal.slave;
  if (ioctl(tty, TIOCSCTTY, 0) != 0 || dup2(tty, STDOUT_FILENO) < 0 ||
      dup2(tty, STDERR_FILENO) < 0 ||
      dup2(terminal.keys_in >= 0 ? terminal.keys_in : tty, STDIN_FILENO) < 0) {
    _exit(126);
  }
  reset_as_exec_would(terminal.highest_fd);
  prctl(PR_SET_NAME, "yoji-hantei", 0, 0, 0);
  environ = envp;  // made before the fork: no allocation here
  const int code = yoji::run_posix_program();
  // Ended as the program's own exit would end it, but without the exit
  // handlers and destructors of the bridge whose copy this process is (a
  // sanitizer's leak check among them, which would search the bridge's heap).
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace

int start_failure_code(int e) {
  return e == ENOENT ? 127 : 126;
}

std::vector<char*> c_arguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

int ExecLauncher::check(const std::vector<std::string>& argv) const {
  const std::string& name = argv[0];
  if (name.empty()) return ENOENT;
  if (name.find('/') != std::string::npos) return check_file(name);
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/bin:/usr/bin";
  int error = ENOENT;
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end == start ? "." : dirs.substr(start, end - start);
    const int e = check_file(dir + "/" + name);
    if (e == 0) return 0;
    if (e == EACCES) error = EACCES;
    start = end + 1;
  }
  return error;
}

int ExecLauncher::launch(const std::vector<std::string>& argv, const ProgramTerminal& terminal,
                         pid_t& pid) {
  // The terminal opened by the program's session leader, so that it becomes
  // its controlling terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, terminal.slave_name.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(
      &actions, terminal.keys_in >= 0 ? terminal.keys_in : STDOUT_FILENO, STDIN_FILENO);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &changed_signals());
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const auto envp = program_environment();
  const auto args = c_arguments(argv);
  const int e = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return e;
}

int BuiltInLauncher::launch(const std::vector<std::string>&, const ProgramTerminal& terminal,
                            pid_t& pid) {
  std::vector<char*> envp = program_environment();
  std::fflush(nullptr);
  pid = fork();
  if (pid == 0) become_built_in_program(terminal, envp.data());
  return pid < 0 ? errno : 0;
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

bool is_program_beside(const std::string& path, const std::string& beside) {
  if (beside.empty() || path.find('/') == std::string::npos) return false;
  if (path == beside) return true;
  struct stat given {};
  struct stat built_in {};
  return stat(path.c_str(), &given) == 0 && stat(beside.c_str(), &built_in) == 0 &&
         given.st_dev == built_in.st_dev && given.st_ino == built_in.st_ino;
}

}  // namespace sjis_term
