// SPDX-License-Identifier: MIT
#include "codec/keyboard_encoder.hpp"

#include <cstdint>

#include "codec/cp932.hpp"

namespace yoji::sjis {

std::size_t KeyboardEncoder::encode(std::string_view bytes, char* out) {
  char* o = out;
  for (const char ch : bytes) {
    const Utf8Step step = utf8_.feed(static_cast<std::uint8_t>(ch));
    // write_cp932 returns 0 for a character without a code, so o stays put and the character is
    // dropped.
    if (step.complete) o += write_cp932(step.character, o);
  }
  return static_cast<std::size_t>(o - out);
}

void KeyboardEncoder::feed(std::string_view bytes, std::string& out) {
  const std::size_t at = out.size();
  // Grows to the upper bound, lets encode write in place, then trims to the count returned.
  out.resize(at + max_output(bytes.size()));
  out.resize(at + encode(bytes, out.data() + at));
}

}  // namespace yoji::sjis
