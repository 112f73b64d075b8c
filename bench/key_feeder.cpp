// SPDX-License-Identifier: MIT
// Writes the bytes of a key file to standard output (a pipe) one at a time,
// each only after the reader has taken the one before, as a person typing
// would: the program then waits once for every key. Ends with the file.
// Usage: key_feeder KEYS | program
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s KEYS\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string keys((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  signal(SIGPIPE, SIG_IGN);
  for (char key : keys) {
    if (write(STDOUT_FILENO, &key, 1) != 1) return 0;  // the program has ended
    // Bytes still in the pipe: FIONREAD counts them from either end.
    for (int queued = 1; queued > 0;) {
      if (ioctl(STDOUT_FILENO, FIONREAD, &queued) != 0) return 0;
      if (queued > 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  return 0;
}
