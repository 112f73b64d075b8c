// SPDX-License-Identifier: MIT
// The optional log of the raw streams: one line per read, the direction
// first, bytes outside printable ASCII as \xHH.
#pragma once

#include <string>
#include <string_view>

namespace sjis_term {

class RawLog {
 public:
  // Opens path for appending, without waiting for a reader of a FIFO; no log
  // when path is empty.
  explicit RawLog(const std::string& path);
  ~RawLog();
  RawLog(const RawLog&) = delete;
  RawLog& operator=(const RawLog&) = delete;

  // Returns the log's descriptor, or -1.
  int fd() const { return fd_; }
  // Returns why the log asked for cannot be written, or an empty string.
  const std::string& error() const { return error_; }
  // Appends one line: direction, then bytes; nothing for no bytes or no log.
  void record(std::string_view direction, std::string_view bytes);

 private:
  int fd_ = -1;
  std::string error_;
  std::string line_;
};

// Returns the log's line for one read: direction, a blank, bytes outside
// printable ASCII (and the backslash) as \xHH, and a newline.
std::string log_line(std::string_view direction, std::string_view bytes);

}  // namespace sjis_term
