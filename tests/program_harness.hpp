// SPDX-License-Identifier: MIT
// Runs the whole program for tests, in memory or as built: keys in, bytes out.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "shell/program.hpp"
#include "support/fixtures.hpp"
#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji::test {

struct Session {
  std::string output;  // every byte the program wrote
  int code;            // the exit code
  std::size_t writes;  // write calls to the terminal
};

// Runs the program on keys until it ends (at the latest at end of input).
inline Session run_keys(const std::string& keys) {
  StringSource source(keys);
  StringSink sink;
  Console console(sink);
  Keyboard keyboard(source, console);
  const int code = run_program(console, keyboard);
  return {sink.text, code, sink.writes};
}

// Runs the built program with standard input from keys_file and standard
// output into a pipe; returns its output and its exit code (-1 when it did
// not exit); writes are not counted.
inline Session run_built_program(const std::filesystem::path& keys_file) {
  Session session{{}, -1, 0};
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return session;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(keys_file.c_str(), O_RDONLY);
    if (in < 0) _exit(127);
    dup2(in, 0);
    dup2(out[1], 1);
    execl(YOJI_PROGRAM, YOJI_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    session.output.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    session.code = WEXITSTATUS(status);
  return session;
}

// Returns the bytes of one pass of the main menu up to its key, as recorded
// in tests/sessions/menu.sjis.
inline std::string menu_pass() {
  return session_bytes("menu");
}

}  // namespace yoji::test
