// SPDX-License-Identifier: MIT
// The reading of the terminal's answer to the width probe.
#include "host_terminal/cursor_report.hpp"

#include <gtest/gtest.h>

namespace yoji {
namespace {

TEST(CursorReport, IsFoundAmongOtherKeys) {
  const auto report = find_cursor_report("ab\x1b[A\x1b[12;3Rcd");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->start, 5u);
  EXPECT_EQ(report->length, 7u);
  EXPECT_EQ(report->row, 12);
  EXPECT_EQ(report->column, 3);
  EXPECT_FALSE(find_cursor_report("\x1b[12;3"));
  EXPECT_FALSE(find_cursor_report("\x1b[12R"));
  EXPECT_FALSE(find_cursor_report("12;3R"));
}

TEST(CursorReport, TheColumnAfterOneStarTellsTheWidth) {
  EXPECT_EQ(ambiguous_from_column(2), Ambiguous::Narrow);
  EXPECT_EQ(ambiguous_from_column(3), Ambiguous::Wide);
}

}  // namespace
}  // namespace yoji
