// SPDX-License-Identifier: MIT
// Where keys come from: the terminal, a pipe or file, or a string in tests.
#pragma once

#include <cstdint>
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

}  // namespace yoji
