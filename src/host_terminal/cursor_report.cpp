// SPDX-License-Identifier: MIT
#include "host_terminal/cursor_report.hpp"

namespace yoji {

// Searches from each ESC for a full cursor report, so other keys, ← included, are passed over. ESC
// [ 5 ; 3 R gives length 6 and the numbers 5 and 3; a report cut short gives no match.
std::optional<CursorReport> find_cursor_report(std::string_view bytes) {
  for (std::size_t start = bytes.find('\x1b'); start != std::string_view::npos;
       start = bytes.find('\x1b', start + 1)) {
    std::size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') continue;
    int numbers[2] = {0, 0};
    bool complete = false;
    for (int n = 0; n < 2; ++n) {
      ++i;
      const std::size_t digits = i;
      // Six digits at most keep the number within int; a seventh fails the separator check below.
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digits < 6) {
        numbers[n] = numbers[n] * 10 + (bytes[i] - '0');
        ++i;
      }
      if (i == digits || i >= bytes.size()) break;
      if (n == 0 && bytes[i] != ';') break;
      if (n == 1 && bytes[i] == 'R') complete = true;
    }
    if (complete) return CursorReport{start, i + 1 - start, numbers[0], numbers[1]};
  }
  return std::nullopt;
}

}  // namespace yoji
