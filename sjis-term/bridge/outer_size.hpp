// SPDX-License-Identifier: MIT
// The outer terminal's size, and a size as the terminal's ioctl takes it.
#pragma once

#include <sys/ioctl.h>
#include <unistd.h>

#include "sjis-term/screen/relay.hpp"

namespace sjis_term {

// Returns the size of the outer terminal, 80x24 when it has none.
inline Size outer_size() {
  struct winsize size {};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      return {size.ws_row, size.ws_col};
    }
  }
  return {kProgramRows, kProgramCols};
}

// Returns size as TIOCSWINSZ takes it.
inline struct winsize as_winsize(Size size) {
  struct winsize w {};
  w.ws_row = static_cast<unsigned short>(size.rows);
  w.ws_col = static_cast<unsigned short>(size.cols);
  return w;
}

}  // namespace sjis_term
