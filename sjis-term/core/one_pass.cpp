// SPDX-License-Identifier: MIT
#include "sjis-term/core/one_pass.hpp"

#include <algorithm>

namespace sjis_term {

OnePassConverter::OnePassConverter(Ambiguous ambiguous, Colors colors) : decoder_(ambiguous) {
  if (colors == Colors::Console) colors_.emplace();
}

std::size_t OnePassConverter::convert(std::string_view bytes, char* out) {
  // Without the console's colours nothing is held or inserted here, and the decoder writes
  // straight to out.
  if (!colors_) return decoder_.decode(bytes, out);
  sequence_.clear();
  // The bytes that complete a held sequence are already in sequence_, so they must not reach the
  // decoder again.
  bytes.remove_prefix(colors_->take_start(bytes, sequence_));
  char* o = std::copy(sequence_.begin(), sequence_.end(), out);
  o += decoder_.decode(bytes, o, *this);
  // A read ending in ESC [ 3 takes these three bytes back from the output; the next call's
  // take_start writes them.
  o -= colors_->hold_open_end(bytes);  // passed as it is, ASCII, at the end of o
  return static_cast<std::size_t>(o - out);
}

std::size_t OnePassConverter::before_final(const char* begin, const char* at, char* out) {
  const std::string_view additions = ConsoleColors::additions_before(begin, at);
  std::copy(additions.begin(), additions.end(), out);
  return additions.size();
}

void OnePassConverter::finish(std::string& out) {
  if (colors_) colors_->finish(out);
  decoder_.finish(out);
}

}  // namespace sjis_term
