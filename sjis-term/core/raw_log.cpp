// SPDX-License-Identifier: MIT
#include "sjis-term/core/raw_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sjis_term {

// Appends raw bytes to a log as one escaped line per call. The constructor opens the descriptor
// and the destructor closes it; after a failed open fd_ stays negative and record does nothing.
RawLog::RawLog(const std::string& path) {
  if (path.empty()) return;
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd_ < 0) {
    error_ = errno == ENXIO ? "no process reads this FIFO" : std::strerror(errno);
    return;
  }
  // O_NONBLOCK serves the open alone: left on, a full FIFO would fail a write with EAGAIN, and
  // record would drop the rest of the line.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

RawLog::~RawLog() {
  if (fd_ >= 0) close(fd_);
}

void RawLog::record(std::string_view direction, std::string_view bytes) {
  if (fd_ < 0 || bytes.empty()) return;
  line_ = log_line(direction, bytes);
  std::string_view rest = line_;
  while (!rest.empty()) {
    const ssize_t n = write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string log_line(std::string_view direction, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line(direction);
  line += ' ';
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      line.push_back(c);
    } else {
      line += "\\x";
      // High nibble first: 0x1B becomes \x1b, and a backslash \x5c.
      line.push_back(kHex[b >> 4]);
      line.push_back(kHex[b & 0xF]);
    }
  }
  line += '\n';
  return line;
}

}  // namespace sjis_term
