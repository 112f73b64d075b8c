// SPDX-License-Identifier: MIT
// The line editor: a small state machine fed one key at a time over a fixed
// buffer. It only keeps the line; what a key does to the screen is returned
// as an Edit, which the keyboard echoes on a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "terminal/keys.hpp"

namespace yoji {

struct Edit {
  enum class Kind {
    None,      // the key changed nothing
    Inserted,  // text was added at the end of the line
    Erased,    // the last character was removed; columns says how wide it was
    Refused,   // the character does not fit in the line
    Ended,     // Return: the line is done
  };
  Kind kind = Kind::None;
  std::string_view text;  // Inserted: the bytes added
  int columns = 0;        // Erased: 1 or 2
};

class LineEditor {
 public:
  static constexpr std::size_t kCapacity = 124;

  // Starts a new, empty line.
  void start() {
    length_ = 0;
    done_ = false;
  }
  // Returns what key does to the line; keys after Return change nothing.
  Edit feed(const Key& key);
  bool done() const { return done_; }
  std::string_view line() const { return {bytes_.data(), length_}; }

 private:
  // Returns the length of the last character; a Shift-JIS line is scanned from its start.
  std::size_t last_character_length() const;

  std::array<char, kCapacity> bytes_{};
  std::size_t length_ = 0;
  bool done_ = false;
};

}  // namespace yoji
