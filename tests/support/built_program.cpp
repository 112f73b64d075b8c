// SPDX-License-Identifier: MIT
#include "support/built_program.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace yoji::test {

Session run_built_program(const std::filesystem::path& keys_file) {
  Session session{{}, -1, 0};
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return session;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(keys_file.c_str(), O_RDONLY);
    if (in < 0) _exit(127);
    dup2(in, 0);
    // The copy does not carry O_CLOEXEC, so it survives the exec while both original pipe ends
    // close.
    dup2(out[1], 1);
    execl(YOJI_PROGRAM, YOJI_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this write end, the read loop would never see end of file.
  close(out[1]);
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    session.output.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  // Waiting comes after draining, since a child blocked on a full pipe could not exit; a failed
  // fork or a death by signal leaves code at -1.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    session.code = WEXITSTATUS(status);
  return session;
}

}  // namespace yoji::test
