// SPDX-License-Identifier: MIT
// The program's output as a person sees it on an 80x24 UTF-8 terminal that
// shows ambiguous-width characters one cell wide: the bytes go through the
// host terminal's screen decoder, as through the Shift-JIS bridge, then into
// libvterm.
#pragma once

#include <string>
#include <string_view>

#include "host_terminal/screen_decoder.hpp"
#include "support/fixtures.hpp"
#include "support/vterm_screen.hpp"

namespace yoji::test {

// Returns the UTF-8 that the bridge sends a narrow terminal for the
// program's bytes. The one use of the screen decoder in the tests' screens.
inline std::string screen_utf8(std::string_view sjis) {
  sjis::ScreenDecoder decoder(sjis::Ambiguous::Narrow);
  std::string out;
  decoder.feed(sjis, out);
  decoder.finish(out);
  return out;
}

// An 80x24 screen that has shown the program's bytes.
class RenderedScreen : public VtermScreen {
 public:
  explicit RenderedScreen(std::string_view sjis) : VtermScreen(24, 80) { show(sjis); }
  // Shows more of the program's bytes, from a character boundary on.
  void show(std::string_view sjis) { feed(screen_utf8(sjis)); }
};

// Expects the recorded screen tests/screens/<name>.txt and its attribute map
// <name>.attr to be what screen shows (or writes them when updating).
inline void expect_screen(const std::string& name, const VtermScreen& screen) {
  expect_file(kScreens / (name + ".txt"), screen.text());
  expect_file(kScreens / (name + ".attr"), screen.attribute_map());
}

}  // namespace yoji::test
