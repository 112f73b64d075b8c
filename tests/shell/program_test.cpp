// SPDX-License-Identifier: MIT
// The program's loop over the screens: from the menu to a page and back,
// from the afterword to the end, and many entry runs in one loop, whose stack
// stays as deep as after one.
#include "shell/program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/fixtures.hpp"
#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji {
namespace {

TEST(Program, PrefaceLeadsBackToMenuAndAfterwordEndsWithClearedScreen) {
  StringSink sink;
  Console console(sink);
  StringSource source(test::session_keys("pages-keys"));  // 1Mm0\rm
  Keyboard keyboard(source, console);
  EXPECT_EQ(run_program(console, keyboard), 0);
  // One pass of each page, as its recorded session (choice "1" or "0") writes it.
  const std::string preface = test::recorded_without_menu("preface");
  const std::string afterword = test::recorded_without_menu("afterword");
  EXPECT_EQ(sink.text, test::menu_pass() + preface + preface + test::menu_pass() + afterword +
                           afterword + "\x1b[2J");
  EXPECT_TRUE(source.rest().empty());
}

// The keys of one run: a boy of 3, 116.0 cm, 26.7 kg, two keys, Return.
const std::string kRun = "21\r3\r116.0\r26.7\r  \r";

// Keys from a repeated run; records the deepest stack at any wait.
class RepeatedRuns : public InputSource {
 public:
  explicit RepeatedRuns(std::size_t runs) : left_(runs * kRun.size()) {}
  ReadResult read_byte(int) override {
    char here = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&here);
    lowest_ = std::min(lowest_, address);
    if (left_ == 0) return {ReadResult::Kind::End};
    const char c = kRun[next_++ % kRun.size()];
    --left_;
    return {ReadResult::Kind::Byte, static_cast<std::uint8_t>(c)};
  }
  bool is_terminal() const override { return false; }
  void discard_typed_ahead() override {}
  std::uintptr_t lowest() const { return lowest_; }

 private:
  std::size_t left_;
  std::size_t next_ = 0;
  std::uintptr_t lowest_ = UINTPTR_MAX;
};

class DiscardingSink : public OutputSink {
 public:
  void write(std::string_view) override {}
};

// Returns the deepest stack at any wait of a program of the given runs, in memory.
std::uintptr_t lowest_stack_address(std::size_t runs) {
  RepeatedRuns input(runs);
  DiscardingSink sink;
  Console console(sink);
  Keyboard keyboard(input, console);
  run_program(console, keyboard);
  return input.lowest();
}

TEST(Soak, StackDepthDoesNotGrowWithRuns) {
  EXPECT_EQ(lowest_stack_address(1000), lowest_stack_address(1));
}

}  // namespace
}  // namespace yoji
