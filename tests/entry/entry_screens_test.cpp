// SPDX-License-Identifier: MIT
// Whole entry-and-judgement runs through the program: keys in, bytes out.
// The screens of a run are recorded in tests/screens (question-*,
// announcement, echo, echo-longest, result-*) and their bytes in
// tests/sessions (also entry-run, entry-bad-answers, entry-two-runs); both
// are checked by sessions_test. Here: what the recordings cannot show.
#include "entry/entry_screens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/program_harness.hpp"
#include "support/rendered_screen.hpp"

namespace yoji {
namespace {

// Returns the keys of one run from the menu: sex, age, height, weight, and
// a key each for the announcement and the echo.
std::string run_keys_for(const std::string& sex, const std::string& age, const std::string& height,
                         const std::string& weight) {
  return "2" + sex + "\r" + age + "\r" + height + "\r" + weight + "\r" + "ab";
}

std::string output(const std::string& keys) {
  const test::Session session = test::run_keys(keys);
  EXPECT_EQ(session.code, 0);
  return session.output;
}

std::size_t bells(const std::string& bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\x07'));
}

TEST(EntryRun, SendsTheTwoSequencesThenClearsTheScreen) {
  // Insert mode off, autowrap on, then the screen cleared.
  const std::string sequences = "\x1b[4l\x1b[?7h\x1b[2J";
  const std::string out = output("2");
  EXPECT_EQ(out.substr(test::menu_pass().size(), sequences.size()), sequences);
}

TEST(EntryRun, RingsTheBellOncePerAttemptAndForTheResult) {
  struct Case {
    std::string keys;
    std::size_t bells;
  };
  const Case cases[] = {
      // Four answers at the first attempt, and the bell of the far-too-heavy screen.
      {test::session_keys("entry-run"), 4 + 1},
      // Three attempts at each question; the standard weight's screen has no bell.
      {test::session_keys("entry-bad-answers"), 12},
  };
  for (const Case& c : cases) EXPECT_EQ(bells(output(c.keys)), c.bells) << test::escaped(c.keys);
}

TEST(EntryRun, LeftoverBytesOfAnOverlongWeightAreTakenAsKeys) {
  // 12.345 stores 12.34; the rest 5, CR and LF pass the announcement, the
  // echo and one prompt of the result screen, as if typed there.
  EXPECT_EQ(output("21\r3\r116.0\r12.345\r\r"), output("21\r3\r116.0\r12.34\r5\r\n\r"));
}

TEST(EntryRun, EverySecondRunIsAFreshRun) {
  // Two runs in a row write the first run, then what a run of the second's
  // answers writes after the first menu.
  const std::string first = run_keys_for("1", "3", "116.0", "26.7") + "\r";
  const std::string second = run_keys_for("2", "4", "95.5", "14") + "\r";
  const std::string fresh = output(second);
  EXPECT_EQ(output(first + second), output(first) + fresh.substr(test::menu_pass().size()));
  EXPECT_EQ(test::session_keys("entry-two-runs"), "21\r3\r116.0\r26.7\rab\r22\r4\r95.5\r14\rab\r");
}

TEST(EntryRun, LongestAnswersStayInsideTheEchoFrame) {
  const test::RenderedScreen screen(output(test::session_keys("echo-longest")));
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
