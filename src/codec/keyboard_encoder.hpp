// SPDX-License-Identifier: MIT
// Keys from a UTF-8 terminal as the program's Shift-JIS (CP932): bytes
// 0x00-0x7F pass unchanged; a character with no CP932 code, and malformed
// UTF-8, are dropped; a character split across reads is held.
// No allocation per character: encode writes into the caller's buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codec/utf8.hpp"

namespace yoji::sjis {

class KeyboardEncoder {
 public:
  // Returns the most bytes encode writes for n bytes.
  static constexpr std::size_t max_output(std::size_t n) { return n + 1; }

  // Writes the program's bytes for the UTF-8 bytes to out, which has room
  // for max_output(bytes.size()); returns their count. An incomplete final
  // character is held for the next call.
  std::size_t encode(std::string_view bytes, char* out);
  // Appends the program's bytes for bytes to out (bytes not inside out).
  void feed(std::string_view bytes, std::string& out);

  // Returns true while a character is incomplete.
  bool holding() const { return utf8_.holding(); }

 private:
  Utf8Decoder utf8_;
};

}  // namespace yoji::sjis
