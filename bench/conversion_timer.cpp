// SPDX-License-Identifier: MIT
// Times whole conversion commands side by side: each command in turn, many
// times, with standard input from one file and standard output to /dev/null,
// so that all see the same machine at the same moment.
// Usage: conversion_timer RUNS INPUT NAME COMMAND [ARG...] [-- NAME COMMAND [ARG...]]...
// Prints one line per command: "name median_us fastest_us megabytes_per_s",
// the throughput from the median.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "timed_run.hpp"

namespace {

struct Command {
  std::string name;
  std::vector<char*> argv;  // NULL-terminated
};

// Returns the microseconds one run of command took; exits on a failed run.
double time_one_run(const Command& command, const char* input) {
  return bench::time_one_run(command.argv.data(), input, command.name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RUNS INPUT NAME COMMAND [ARG...] [-- NAME COMMAND...]...\n",
                 argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* input = argv[2];
  struct stat input_stat {};
  if (runs < 1 || stat(input, &input_stat) != 0) {
    std::fprintf(stderr, "RUNS must be at least 1, and INPUT a file\n");
    return 2;
  }
  std::vector<Command> commands;
  for (int i = 3; i < argc;) {
    Command command{argv[i++], {}};
    while (i < argc && std::strcmp(argv[i], "--") != 0) command.argv.push_back(argv[i++]);
    ++i;
    if (command.argv.empty()) {
      std::fprintf(stderr, "%s has no command\n", command.name.c_str());
      return 2;
    }
    command.argv.push_back(nullptr);
    commands.push_back(command);
  }
  std::vector<std::vector<double>> times(commands.size());
  for (const auto& command : commands) time_one_run(command, input);  // warm the caches
  for (int r = 0; r < runs; ++r) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      times[c].push_back(time_one_run(commands[c], input));
    }
  }
  const double megabytes = static_cast<double>(input_stat.st_size) / 1e6;
  for (std::size_t c = 0; c < commands.size(); ++c) {
    auto& t = times[c];
    std::sort(t.begin(), t.end());
    const double median = t[t.size() / 2];
    std::printf("%s %.0f %.0f %.1f\n", commands[c].name.c_str(), median, t.front(),
                megabytes / (median / 1e6));
  }
  return 0;
}
