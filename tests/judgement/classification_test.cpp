// SPDX-License-Identifier: MIT
// Judgements on and around the class borders.
#include "judgement/classification.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace yoji {
namespace {

using enum Category;

// One judgement to check; all three suites below feed the same test. An empty expected means that
// no row gives the weight a class.
struct Case {
  Sex sex;
  double height;
  double weight;
  std::optional<Category> expected;
};

// GoogleTest finds this operator by argument-dependent lookup, so it must stay in the namespace of
// Case; without it a failing parameter prints as raw bytes. The expected class is left out because
// the failed comparison reports it.
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << (c.sex == Sex::Boy ? "boy " : "girl ") << c.height << " cm " << c.weight << " kg";
}

class Judgement : public testing::TestWithParam<Case> {};

TEST_P(Judgement, FindsTheCategory) {
  const Case& c = GetParam();
  // An empty optional equals only another empty one, so a no-result case fails on any class at
  // all. A worked fall-through: a boy of 116.0 cm has the 20.5 kg row, whose -40 % is 12.3, so
  // 12.2 kg gets no class there; the 19.6 kg row below it has -40 % at 11.76 and answers TooThin.
  EXPECT_EQ(find_category(c.sex, c.height, c.weight), c.expected);
}

// One-decimal weights on a border, the same in extended and plain arithmetic.
INSTANTIATE_TEST_SUITE_P(
    OneDecimalBorders, Judgement,
    testing::Values(
        Case{Sex::Boy, 116.0, 26.7, TooHeavy}, Case{Sex::Boy, 116.0, 26.6, SomewhatTooHeavy},
        Case{Sex::Boy, 116.0, 24.6, SomewhatTooHeavy}, Case{Sex::Boy, 116.0, 24.5, Plumpish},
        Case{Sex::Boy, 116.0, 23.5, Standard}, Case{Sex::Boy, 116.0, 17.4, Thin},
        Case{Sex::Boy, 116.0, 16.4, Thin}, Case{Sex::Boy, 116.0, 16.3, TooThin},
        Case{Sex::Boy, 116.0, 12.3, TooThin},
        Case{Sex::Boy, 116.0, 12.2, TooThin},  // the 112.5 row
        Case{Sex::Girl, 91.0, 16.25, TooHeavy}, Case{Sex::Girl, 91.0, 15.0, SomewhatTooHeavy},
        Case{Sex::Girl, 91.0, 10.0, Thin}, Case{Sex::Girl, 91.0, 7.5, TooThin},
        Case{Sex::Boy, 83.0, 14.3, TooHeavy}, Case{Sex::Boy, 83.0, 13.2, SomewhatTooHeavy},
        Case{Sex::Boy, 83.0, 8.8, Thin}, Case{Sex::Boy, 83.0, 6.6, TooThin}));

// Two-decimal weights where the computed threshold is not the decimal value.
INSTANTIATE_TEST_SUITE_P(
    TwoDecimalBorders, Judgement,
    testing::Values(Case{Sex::Boy, 113.0, 23.52, Plumpish}, Case{Sex::Boy, 113.0, 22.54, Standard},
                    Case{Sex::Boy, 113.0, 15.68, TooThin}, Case{Sex::Boy, 111.0, 22.56, Plumpish},
                    Case{Sex::Boy, 111.0, 15.04, TooThin},
                    Case{Sex::Boy, 98.0, 17.88, SomewhatTooHeavy}, Case{Sex::Boy, 71.0, 6.72, Thin},
                    Case{Sex::Boy, 71.0, 7.14, Thin}, Case{Sex::Girl, 88.0, 14.28, Plumpish},
                    Case{Sex::Girl, 86.0, 14.69, SomewhatTooHeavy}));

// Weights below -40 % of every row down to 70.0 cm, and just on the last one.
INSTANTIATE_TEST_SUITE_P(NoResult, Judgement,
                         testing::Values(Case{Sex::Boy, 117.5, 5.03, std::nullopt},
                                         Case{Sex::Boy, 70.1, 5.03, std::nullopt},
                                         Case{Sex::Boy, 117.5, 5.04, TooThin},
                                         Case{Sex::Boy, 70.1, 5.04, TooThin},
                                         Case{Sex::Girl, 117.5, 4.91, std::nullopt},
                                         Case{Sex::Girl, 117.5, 4.92, TooThin},
                                         Case{Sex::Boy, 117.5, 2.0, std::nullopt}));

TEST(ClassifyWeight, WeightsOnAThresholdGoToTheHeavierClass) {
  // 20.5 kg: exactly +30 % is 26.65, -15 % 17.425, -40 % 12.3.
  EXPECT_EQ(classify_weight(26.65, 20.5), TooHeavy);
  // The heavier side wins below the standard weight too: 20.5 · 0.85 = 17.425 is still Standard,
  // not Thin.
  EXPECT_EQ(classify_weight(17.425, 20.5), Standard);
  EXPECT_EQ(classify_weight(12.3, 20.5), TooThin);
  // Just under -40 % one row alone yields no class instead of TooThin. The lower rows come in only
  // through find_category, not here.
  EXPECT_EQ(classify_weight(12.29, 20.5), std::nullopt);
}

}  // namespace
}  // namespace yoji
