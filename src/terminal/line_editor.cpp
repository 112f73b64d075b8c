// SPDX-License-Identifier: MIT
#include "terminal/line_editor.hpp"

#include "codec/sjis_splitter.hpp"

namespace yoji {

// Keeps one line in a fixed buffer, changing it only at its end, and reports each change as an
// Edit until Return closes it. Erasing depends on this scan from the start: a Shift-JIS trail byte
// can have the value of a lead byte or an ASCII character, so the last byte alone cannot show
// where its character begins.
std::size_t LineEditor::last_character_length() const {
  std::size_t i = 0;
  std::size_t last = 0;
  while (i < length_) {
    last = sjis::split_at(std::string_view(bytes_.data() + i, length_ - i)).length;
    i += last;
  }
  return last;
}

Edit LineEditor::feed(const Key& key) {
  if (done_) return {};
  switch (key.kind) {
    case KeyKind::Char:
    case KeyKind::DoubleByte: {
      const std::size_t n = key.kind == KeyKind::Char ? 1 : 2;
      // A character is stored whole or not at all: at 123 bytes a double-byte one is refused, a
      // single byte still fits.
      if (length_ + n > kCapacity) return {Edit::Kind::Refused, {}, 0};
      for (std::size_t i = 0; i < n; ++i) bytes_[length_ + i] = static_cast<char>(key.bytes[i]);
      length_ += n;
      return {Edit::Kind::Inserted, std::string_view(bytes_.data() + length_ - n, n), 0};
    }
    case KeyKind::Backspace:
    case KeyKind::Left: {
      if (length_ == 0) return {};
      const std::size_t n = last_character_length();
      length_ -= n;
      return {Edit::Kind::Erased, {}, static_cast<int>(n)};
    }
    case KeyKind::Return:
      done_ = true;
      return {Edit::Kind::Ended, {}, 0};
    case KeyKind::Ignored:
      break;
  }
  return {};
}

}  // namespace yoji
