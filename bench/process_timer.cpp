// SPDX-License-Identifier: MIT
// Times whole processes side by side: each program in turn, many times, with
// standard input from a file and standard output to /dev/null, so that both
// see the same machine at the same moment.
// Usage: process_timer RUNS INPUT PROGRAM...
// Prints one line per program: "name median_us mean_us min_us ratio", where
// ratio is its median over the median of the last program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "timed_run.hpp"

namespace {

// Returns the microseconds one run of program took; exits on a failed run.
double time_one_run(const char* program, const char* input) {
  char* argv[] = {const_cast<char*>(program), nullptr};
  return bench::time_one_run(argv, input, program);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS INPUT PROGRAM...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  if (runs < 1) {
    std::fprintf(stderr, "RUNS must be at least 1\n");
    return 2;
  }
  const char* input = argv[2];
  char** const programs = argv + 3;
  const auto count = static_cast<std::size_t>(argc - 3);
  std::vector<std::vector<double>> times(count);
  for (std::size_t p = 0; p < count; ++p) time_one_run(programs[p], input);  // warm the caches
  for (int r = 0; r < runs; ++r) {
    for (std::size_t p = 0; p < count; ++p) times[p].push_back(time_one_run(programs[p], input));
  }
  for (auto& t : times) std::sort(t.begin(), t.end());
  const double last_median = times.back()[times.back().size() / 2];
  for (std::size_t p = 0; p < count; ++p) {
    const auto& t = times[p];
    const double median = t[t.size() / 2];
    const double mean = std::accumulate(t.begin(), t.end(), 0.0) / static_cast<double>(t.size());
    std::string name = programs[p];
    name = name.substr(name.find_last_of('/') + 1);
    std::printf("%s %.1f %.1f %.1f %.2f\n", name.c_str(), median, mean, t.front(),
                median / last_median);
  }
  return 0;
}
