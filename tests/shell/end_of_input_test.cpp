// SPDX-License-Identifier: MIT
// The end of input in the middle of any wait ends the program at once with
// exit code 0, writing nothing more.
#include <gtest/gtest.h>

#include <string>

#include "support/program_harness.hpp"

namespace yoji {
namespace {

TEST(EndOfInput, EndsEveryKindOfWaitAtOnce) {
  struct Case {
    const char* wait;
    std::string keys;  // the keys that lead to the wait
  };
  const Case cases[] = {
      {"menu", ""},
      {"sex field", "2"},
      {"sex field, mid-line",
       "2"
       "1"},
      {"age field", "21\r"},
      {"height field", "21\r3\r"},
      {"height field, mid-escape", "21\r3\r11\x1b["},
      {"weight field", "21\r3\r116.0\r"},
      {"announcement", "21\r3\r116.0\r26.7\r"},
      {"echo", "21\r3\r116.0\r26.7\r "},
      {"result", "21\r3\r116.0\r26.7\r  "},
      {"result after another key", "21\r3\r116.0\r26.7\r  x"},
      {"no-result screen", "21\r3\r117.5\r2\r  "},
      {"menu after a run", "21\r3\r116.0\r26.7\r  \r"},
      {"preface", "1"},
      {"preface after another key", "1x"},
      {"afterword", "0"},
      {"afterword after another key", "0x"},
  };
  for (const Case& c : cases) {
    const test::Session ended = test::run_keys(c.keys);
    EXPECT_EQ(ended.code, 0) << c.wait;
    // What was written is exactly what a longer session writes up to that wait.
    const test::Session going_on = test::run_keys(c.keys + "\r");
    EXPECT_EQ(going_on.output.substr(0, ended.output.size()), ended.output) << c.wait;
    EXPECT_GT(going_on.output.size(), ended.output.size()) << c.wait;
  }
}

}  // namespace
}  // namespace yoji
