// SPDX-License-Identifier: MIT
// Test doubles of the byte source and sink: keys from a string, output kept
// in a string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "terminal/input_source.hpp"
#include "terminal/output_sink.hpp"

namespace yoji {

// Bytes from a string: no terminal unless asked, never a timeout, End after the last byte.
class StringSource : public InputSource {
 public:
  explicit StringSource(std::string bytes, bool terminal = false)
      : bytes_(std::move(bytes)), terminal_(terminal) {}
  ReadResult read_byte(int) override {
    if (next_ >= bytes_.size()) return {ReadResult::Kind::End};
    return {ReadResult::Kind::Byte, static_cast<std::uint8_t>(bytes_[next_++])};
  }
  bool is_terminal() const override { return terminal_; }
  void discard_typed_ahead() override {
    if (terminal_) next_ = bytes_.size();
  }
  // Returns the bytes not read yet.
  std::string_view rest() const { return std::string_view(bytes_).substr(next_); }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
  bool terminal_;
};

// An output sink that keeps everything written and counts the writes.
class StringSink : public OutputSink {
 public:
  void write(std::string_view bytes) override {
    text.append(bytes);
    ++writes;
  }
  std::string text;
  std::size_t writes = 0;
};

}  // namespace yoji
