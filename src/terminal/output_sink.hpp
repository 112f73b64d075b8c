// Where the console's bytes go: the terminal, a pipe, a page, or a string in tests.
#pragma once

#include <string_view>

namespace yoji {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes all of bytes, in order.
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace yoji
