// SPDX-License-Identifier: MIT
// The terminal's answer to the width probe of sjis-term and of the Windows
// console: a cursor-position report among the keys, and what it tells of
// ambiguous-width characters.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "host_terminal/screen_decoder.hpp"

namespace yoji {

using sjis::Ambiguous;

// A cursor-position report (ESC [ row ; column R) found in terminal input.
struct CursorReport {
  std::size_t start;   // offset of its ESC
  std::size_t length;  // bytes it takes
  int row;
  int column;
};

// Returns the first complete cursor-position report in bytes, or nullopt.
std::optional<CursorReport> find_cursor_report(std::string_view bytes);

// Returns how the terminal shows ambiguous characters, given the column the
// cursor reached after one ambiguous character written at column 1.
constexpr Ambiguous ambiguous_from_column(int column) {
  return column >= 3 ? Ambiguous::Wide : Ambiguous::Narrow;
}

}  // namespace yoji
