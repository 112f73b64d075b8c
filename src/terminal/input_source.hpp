// Where keys come from: the terminal, a pipe or file, or a string in tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yoji {

struct ReadResult {
  enum class Kind { Byte, Timeout, End };
  Kind kind;
  std::uint8_t byte = 0;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Returns the next byte; Timeout when timeout_ms >= 0 passed without one;
  // End at end of input or on a read error.
  virtual ReadResult read_byte(int timeout_ms) = 0;
  // Returns true when keys come from a terminal, which the program echoes.
  virtual bool is_terminal() const = 0;
  // Discards keys typed ahead and not yet read (a terminal only).
  virtual void discard_typed_ahead() = 0;
};

// Bytes from a string: no terminal, never a timeout, End after the last byte.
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

}  // namespace yoji
