// SPDX-License-Identifier: MIT
// The rows a height is judged against.
#include "judgement/standard_weight_tables.hpp"

#include <gtest/gtest.h>

namespace yoji {
namespace {

struct Case {
  double height;
  std::size_t count;  // candidate rows
  double boys_first;  // standard weight of the first candidate
  double girls_first;
};

TEST(CandidateRows, StartBelowTheHeightAndRunToTheLastRow) {
  const Case cases[] = {
      {117.5, 19, 20.5, 20.6},  // the largest height: not the 117.5 row itself
      {116.0, 19, 20.5, 20.6}, {100.1, 13, 15.6, 15.4},
      {100.0, 12, 14.9, 14.6},  // on a row height: that row is skipped
      {72.6, 2, 8.9, 8.6},     {72.5, 1, 8.4, 8.2},
      {70.1, 1, 8.4, 8.2},  // the smallest height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const auto boys = candidate_rows(Sex::Boy, c.height);
    const auto girls = candidate_rows(Sex::Girl, c.height);
    ASSERT_EQ(boys.size(), c.count);
    ASSERT_EQ(girls.size(), c.count);
    EXPECT_EQ(boys.front().weight, c.boys_first);
    EXPECT_EQ(girls.front().weight, c.girls_first);
    EXPECT_EQ(boys.back().height, 70.0);
    EXPECT_LT(boys.front().height, c.height);
  }
}

TEST(CandidateRows, NoneAtOrBelowTheLastRow) {
  EXPECT_TRUE(candidate_rows(Sex::Boy, 70.0).empty());
  EXPECT_TRUE(candidate_rows(Sex::Girl, 2.0).empty());
}

}  // namespace
}  // namespace yoji
