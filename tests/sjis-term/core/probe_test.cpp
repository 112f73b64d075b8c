// SPDX-License-Identifier: MIT
// The terminal's answers to the probe, taken out of its input.
#include "sjis-term/core/probe.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sjis_term {
namespace {

TEST(Probe, FindsTheAnswerToTheDeviceAttributesRequest) {
  const auto found = find_device_attributes("ab\x1b[1;2R\x1b[?62;22cxy");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->start, 8u);
  EXPECT_EQ(found->length, 9u);
  EXPECT_TRUE(find_device_attributes("\x1b[?c"));
  EXPECT_FALSE(find_device_attributes("\x1b[?1;2"));
  EXPECT_FALSE(find_device_attributes("\x1b[1;2c"));
  EXPECT_FALSE(find_device_attributes("\x1b[?1;2x"));
}

TEST(Probe, TakesTheAnswersOutAndKeepsTheKeys) {
  struct Case {
    std::vector<std::string> reads;  // the terminal's input, read by read
    std::string keys;                // what is left for the program
    bool settled;
    std::optional<Ambiguous> ambiguous;
  };
  const Case cases[] = {
      {{"1\x1b[5;2R\x1b[?1;2c2"}, "12", true, Ambiguous::Narrow},
      {{"\x1b[5;3R", "\x1b[?1;2c"}, "", true, Ambiguous::Wide},
      {{"\x1b[5;3", "R\x1b[?6", "2c"}, "", true, Ambiguous::Wide},
      // Only the attributes: settled, with nothing known of the width.
      {{"x\x1b[?1;2c"}, "x", true, std::nullopt},
      // A report after the attributes' answer is a key (Ctrl-F3 on some terminals).
      {{"\x1b[?1;2c\x1b[1;5R"}, "\x1b[1;5R", true, std::nullopt},
      // Only the position: not settled.
      {{"\x1b[5;2R"}, "", false, Ambiguous::Narrow},
      {{"abc"}, "abc", false, std::nullopt},
  };
  for (const auto& c : cases) {
    ProbeAnswers answers;
    std::string input;
    for (const auto& read : c.reads) {
      input += read;
      answers.take(input);
    }
    EXPECT_EQ(input, c.keys) << c.reads[0];
    EXPECT_EQ(answers.settled(), c.settled) << c.reads[0];
    EXPECT_EQ(answers.ambiguous(), c.ambiguous) << c.reads[0];
  }
}

TEST(Probe, OnceSettledTakesNothingMore) {
  ProbeAnswers answers;
  std::string input = "\x1b[1;2R\x1b[?1;2c";
  answers.take(input);
  input = "\x1b[1;3R\x1b[?1;2c";
  answers.take(input);
  EXPECT_EQ(input, "\x1b[1;3R\x1b[?1;2c");
  EXPECT_EQ(answers.ambiguous(), Ambiguous::Narrow);
}

}  // namespace
}  // namespace sjis_term
