// SPDX-License-Identifier: MIT
// Where the console's bytes go: the terminal, a pipe, a page, or a string in tests.
#pragma once

#include <string_view>

namespace yoji {

// Thrown by a sink whose bytes cannot be written. The program then ends at
// once with exit code 1, writing nothing more; the front end says why.
struct WriteError {};

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes all of bytes, in order. Throws WriteError when they cannot be written.
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace yoji
