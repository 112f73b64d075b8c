// SPDX-License-Identifier: MIT
// --filter's conversion in one pass: the codec's run of ASCII stops at each
// 'm', where the console's colours look back for ESC [ and parameters and put
// theirs in. A sequence left open at the end of a read is held for the next.
// Its bytes are those of the colours' rewrite followed by the conversion.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host_terminal/screen_decoder.hpp"
#include "sjis-term/core/console_colors.hpp"

namespace sjis_term {

using yoji::sjis::Ambiguous;

class OnePassConverter : private yoji::sjis::EscapeRewriter {
 public:
  OnePassConverter(Ambiguous ambiguous, Colors colors);

  // Returns the most bytes convert writes for n bytes.
  static constexpr std::size_t max_output(std::size_t n) {
    return 2 * yoji::sjis::ScreenDecoder::max_output(n) + 128;
  }
  // Writes the terminal's bytes for the program's bytes to out, which has
  // room for max_output(bytes.size()); returns their count. A split
  // character or sequence is held for the next call.
  std::size_t convert(std::string_view bytes, char* out);
  // Appends what is held; for the end of the stream.
  void finish(std::string& out);

 private:
  std::size_t before_final(const char* begin, const char* at, char* out) override;

  yoji::sjis::ScreenDecoder decoder_;
  std::optional<ConsoleColors> colors_;
  std::string sequence_;
};

}  // namespace sjis_term
