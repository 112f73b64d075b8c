// SPDX-License-Identifier: MIT
// One timed run of a whole process, for the whole-process timers.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace bench {

// Returns the microseconds one run of argv (NULL-terminated, found on PATH)
// took with standard input from input and standard output to /dev/null;
// exits, naming name, when the run cannot start or ends with other than 0.
inline double time_one_run(char* const* argv, const char* input, const char* name) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not end with 0\n", name);
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(end - start).count();
}

}  // namespace bench
