// SPDX-License-Identifier: MIT
// The program's screens on Windows. To a console they go through the codec,
// as to a UTF-8 terminal through sjis-term (frame pieces, the placeholder,
// ambiguous width), then as UTF-16 to WriteConsoleW, one call per write.
// Any other standard output (a pipe, a file) gets the raw Shift-JIS bytes,
// as on Linux. A write error restores the console and ends the program
// with code 1, as on Linux.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codec/utf16.hpp"
#include "front_ends/windows/console_api.hpp"
#include "front_ends/windows/console_session.hpp"
#include "host_terminal/screen_decoder.hpp"
#include "terminal/output_sink.hpp"

namespace yoji::windows {

class ConsoleOutput : public OutputSink {
 public:
  // ambiguous: how the console shows ambiguous-width characters; nullopt
  // when standard output is not a console.
  ConsoleOutput(ConsoleApi& api, ConsoleSession& session, std::optional<sjis::Ambiguous> ambiguous);
  void write(std::string_view bytes) override;

 private:
  ConsoleApi& api_;
  ConsoleSession& session_;
  std::optional<sjis::ScreenDecoder> decoder_;
  sjis::Utf8ToUtf16 to_utf16_;
  std::string utf8_;
  std::u16string text_;
};

}  // namespace yoji::windows
