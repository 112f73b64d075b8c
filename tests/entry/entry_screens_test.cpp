// SPDX-License-Identifier: MIT
// Whole entry-and-judgement runs, the shell's choice "2": keys in, bytes out.
// The screens of a run are recorded in tests/screens (question-*,
// announcement, echo, echo-longest, result-*) and their bytes in
// tests/sessions (also entry-run, entry-bad-answers, entry-two-runs); both
// are checked by sessions_test. Here: what the recordings cannot show.
#include "entry/entry_screens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/fixtures.hpp"
#include "support/rendered_screen.hpp"
#include "support/scripted_keyboard.hpp"

namespace yoji {
namespace {

// What entry runs on scripted keys wrote.
struct Ran {
  std::string output;
  std::string unread;  // the keys left when the runs returned or the input ended
  bool returned;       // false when the input ended first
};

// Runs entry_run `runs` times, one after the other, on one keyboard with the keys typed.
Ran run_entry(std::string keys, int runs = 1) {
  test::ScriptedKeyboard scripted(std::move(keys));
  bool returned = true;
  try {
    for (int i = 0; i < runs; ++i) entry_run(scripted.context);
  } catch (const EndOfInput&) {
    returned = false;
  }
  const std::string output = scripted.output();
  return {output, std::string(scripted.source.rest()), returned};
}

// Returns the keys of a recorded session after the menu's choice "2".
std::string entry_keys(const std::string& session) {
  const std::string keys = test::session_keys(session);
  EXPECT_EQ(keys.substr(0, 1), "2") << session;
  return keys.substr(1);
}

std::size_t bells(const std::string& bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\x07'));
}

TEST(EntryRun, SendsTheTwoSequencesThenClearsTheScreen) {
  // Insert mode off, autowrap on, then the screen cleared.
  const std::string sequences = "\x1b[4l\x1b[?7h\x1b[2J";
  const Ran run = run_entry("");
  EXPECT_FALSE(run.returned);
  EXPECT_EQ(run.output.substr(0, sequences.size()), sequences);
}

TEST(EntryRun, RingsTheBellOncePerAttemptAndForTheResult) {
  struct Case {
    const char* session;
    std::size_t bells;
  };
  const Case cases[] = {
      // Four answers at the first attempt, and the bell of the far-too-heavy screen.
      {"entry-run", 4 + 1},
      // Three attempts at each question; the standard weight's screen has no bell.
      {"entry-bad-answers", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session);
    const Ran run = run_entry(entry_keys(c.session));
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.unread, "");
    EXPECT_EQ(bells(run.output), c.bells);
  }
}

TEST(EntryRun, LeftoverBytesOfAnOverlongWeightAreTakenAsKeys) {
  // 12.345 stores 12.34; the rest 5, CR and LF pass the announcement, the
  // echo and one prompt of the result screen, as if typed there: both write
  // the recorded run of 12.345, and Return leaves.
  const std::string recorded = test::recorded_without_menu("result-overlong-weight");
  ASSERT_EQ(entry_keys("result-overlong-weight"), "1\r3\r116.0\r12.345\r");
  for (const char* keys : {"1\r3\r116.0\r12.345\r\r", "1\r3\r116.0\r12.34\r5\r\n\r"}) {
    SCOPED_TRACE(test::escaped(keys));
    const Ran run = run_entry(keys);
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.unread, "");
    EXPECT_TRUE(run.output == recorded) << test::first_difference(recorded, run.output);
  }
}

TEST(EntryRun, EverySecondRunIsAFreshRun) {
  // Two runs in a row write the first run, then what the second's answers
  // write alone: the recorded runs of entry-run and entry-two-runs.
  const std::string first = "1\r3\r116.0\r26.7\rab\r";
  const std::string second = "2\r4\r95.5\r14\rab\r";
  EXPECT_EQ(test::session_keys("entry-two-runs"), "21\r3\r116.0\r26.7\rab\r22\r4\r95.5\r14\rab\r");
  ASSERT_EQ(entry_keys("entry-run"), first);
  const std::string one = test::recorded_without_menu("entry-run");
  const std::string two = test::recorded_without_menu("entry-two-runs");
  ASSERT_LT(one.size(), two.size());
  struct Case {
    std::string keys;
    int runs;
    std::string expected;
  };
  const Case cases[] = {
      {first, 1, one}, {second, 1, two.substr(one.size())}, {first + second, 2, two}};
  for (const Case& c : cases) {
    SCOPED_TRACE(test::escaped(c.keys));
    const Ran run = run_entry(c.keys, c.runs);
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.unread, "");
    EXPECT_TRUE(run.output == c.expected) << test::first_difference(c.expected, run.output);
  }
}

TEST(EntryRun, LongestAnswersStayInsideTheEchoFrame) {
  const test::RenderedScreen screen(run_entry(entry_keys("echo-longest")).output);
  for (int row = 4; row <= 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(screen.text_at(row, 31, 1), "\u2502");  // the right side, columns 31-32
    EXPECT_TRUE(screen.looks_empty(row, 30));
    EXPECT_FALSE(screen.looks_empty(row, 3));
  }
  EXPECT_NE(screen.row_text(5).find("100.25cm"), std::string::npos);
  EXPECT_NE(screen.row_text(5).find("34.99kg"), std::string::npos);
}

}  // namespace
}  // namespace yoji
