// SPDX-License-Identifier: MIT
// Fuzzes the whole program with arbitrary key bytes, in memory, once as from
// a pipe and once as from a terminal (with echo and typed-ahead keys dropped).
//
// The program must end with exit code 0 at end of input, or earlier through
// its own end, which clears the screen last; everything drawn must have been
// written out. Output is bounded by a generous size per key, so that a loop
// that draws without reading keys fails at once instead of filling memory;
// a loop that does neither is caught by the fuzzer's timeout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/program.hpp"
#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Far more than any screen of the program, for every key.
constexpr std::size_t kBytesPerKey = 64 * 1024;

// Counts what is written and keeps only the last bytes.
class BoundedSink : public yoji::OutputSink {
 public:
  explicit BoundedSink(std::size_t limit) : limit_(limit) {}
  void write(std::string_view bytes) override {
    check(!bytes.empty(), "no empty writes");
    total_ += bytes.size();
    check(total_ <= limit_, "output stays within its bound per key");
    tail_.append(bytes);
    if (tail_.size() > 64) tail_.erase(0, tail_.size() - 64);
  }
  std::string_view tail() const { return tail_; }

 private:
  std::size_t limit_;
  std::size_t total_ = 0;
  std::string tail_;
};

void run(std::string_view keys, bool terminal) {
  BoundedSink sink((keys.size() + 1) * kBytesPerKey);
  yoji::Console console(sink);
  yoji::StringSource source{std::string(keys), terminal};
  yoji::Keyboard keyboard(source, console);
  const int code = yoji::run_program(console, keyboard);
  check(code == 0, "the exit code is 0");
  check(console.pending().empty(), "everything drawn is written out");
  const bool ended_by_program = sink.tail().ends_with("\x1b[2J");
  check(source.rest().empty() || ended_by_program, "the program reads keys until input ends");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view keys(reinterpret_cast<const char*>(data), size);
  run(keys, false);
  run(keys, true);
  return 0;
}
