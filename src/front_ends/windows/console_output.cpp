// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_output.hpp"

namespace yoji::windows {

// Sends screen bytes on unchanged when no width is given, otherwise through UTF-8 to UTF-16; the
// presence of decoder_ alone selects the path.
ConsoleOutput::ConsoleOutput(ConsoleApi& api, ConsoleSession& session,
                             std::optional<sjis::Ambiguous> ambiguous)
    : api_(api), session_(session) {
  if (ambiguous) decoder_.emplace(*ambiguous);
}

void ConsoleOutput::write(std::string_view bytes) {
  if (!decoder_) {
    if (!api_.write_bytes(bytes)) session_.end(1);
    return;
  }
  // Each buffer grows to the worst case, then shrinks to the length really produced.
  utf8_.resize(sjis::ScreenDecoder::max_output(bytes.size()));
  utf8_.resize(decoder_->decode(bytes, utf8_.data()));
  text_.resize(sjis::Utf8ToUtf16::max_output(utf8_.size()));
  text_.resize(to_utf16_.convert(utf8_, text_.data()));
  if (!text_.empty() && !api_.write_text(text_)) session_.end(1);
}

}  // namespace yoji::windows
