// SPDX-License-Identifier: MIT
#include "sjis-term/one_pass.hpp"

#include <algorithm>

namespace sjis_term {

// Turns program bytes into terminal bytes, with the colours, when set, rewriting sequences during
// the decoder's own pass through rewrite.
OnePassConverter::OnePassConverter(Ambiguous ambiguous, Colors colors) : decoder_(ambiguous) {
  if (colors == Colors::Console) colors_.emplace();
}

std::size_t OnePassConverter::convert(std::string_view bytes, char* out) {
  if (!colors_) return decoder_.decode(bytes, out);
  sequence_.clear();
  bytes.remove_prefix(colors_->take_start(bytes, sequence_));
  // out needs room for sequence_ as well as for the decoded bytes, which follow it directly.
  char* o = std::copy(sequence_.begin(), sequence_.end(), out);
  o += decoder_.decode(bytes, o, *this);
  return static_cast<std::size_t>(o - out);
}

std::size_t OnePassConverter::rewrite(std::string_view bytes, char* out, std::size_t& written) {
  return colors_->take_sequence(bytes, out, written);
}

void OnePassConverter::finish(std::string& out) {
  // What the colours append goes ahead of the decoder's end.
  if (colors_) colors_->finish(out);
  decoder_.finish(out);
}

}  // namespace sjis_term
