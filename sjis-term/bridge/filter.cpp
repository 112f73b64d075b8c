// SPDX-License-Identifier: MIT
// The filter, and the program run directly.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sjis-term/bridge/bridge.hpp"
#include "sjis-term/core/one_pass.hpp"
#include "terminal_posix/terminal.hpp"

namespace sjis_term {

namespace {

constexpr std::size_t kReadSize = 65536;

// Waits until fd is ready for events.
void wait_for(int fd, short events) {
  struct pollfd p {
    fd, events, 0
  };
  poll(&p, 1, -1);
}

// Writes all of bytes to standard output, waiting on it; returns 0, or the
// errno of the write that failed.
int write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_for(STDOUT_FILENO, POLLOUT);
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

}  // namespace

int run_filter(const Options& options, std::string_view name) {
  const yoji::PipeErrors pipe_errors;  // a reader that has gone is a failed write
  OnePassConverter converter(options.ambiguous.value_or(Ambiguous::Narrow), options.colors);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadSize);
  std::vector<char> room(OnePassConverter::max_output(kReadSize));
  int error = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer.get(), kReadSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_for(STDIN_FILENO, POLLIN);  // a non-blocking input with nothing yet
      continue;
    }
    if (n <= 0) break;
    const std::size_t shown =
        converter.convert(std::string_view(buffer.get(), static_cast<std::size_t>(n)), room.data());
    error = write_out(std::string_view(room.data(), shown));
    if (error != 0) break;
  }
  if (error == 0) {
    std::string rest;
    converter.finish(rest);
    error = write_out(rest);
  }
  if (error == 0) return 0;
  std::fprintf(stderr, "%.*s: cannot write the screen: %s\n", static_cast<int>(name.size()),
               name.data(), std::strerror(error));
  return 1;
}

int run_directly(const std::vector<std::string>& argv) {
  auto args = c_arguments(argv);
  execvp(args[0], args.data());
  const int e = errno;
  std::fprintf(stderr, "sjis-term: cannot run %s: %s\n", argv[0].c_str(), std::strerror(e));
  return start_failure_code(e);
}

}  // namespace sjis_term
