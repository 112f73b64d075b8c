// SPDX-License-Identifier: MIT
// The three standards: the surveys' standard weights, degrees and classes as
// shown, against figures worked out in Python (standards_borders.py) and by
// hand, the rounding of shown figures against exact long double arithmetic,
// and the 1997 table's judgement against its known edge cases.
#include "judgement/standards.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace yoji {
namespace {

// Comparing bit patterns is stricter than == on doubles: it tells 0.0 from -0.0, and a failure
// shows two different integers even where the decimals would print alike.
std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// The same child against both surveys: the degree changes sign between them while the class stays
// Standard. Shown weights are integers in hundredths of a kilogram, shown degrees in tenths of a
// percent.
TEST(SurveyStandards, WorkedExampleOfAGirlOf92CmAnd13Kg) {
  const auto by2000 = judge_survey(kSurvey2000, Sex::Girl, 92.0, 13.0);
  // Must come before the dereferences below: a failed ASSERT leaves the test, where EXPECT would
  // go on to read an empty optional.
  ASSERT_TRUE(by2000);
  EXPECT_NEAR(by2000->standard_weight, 13.01776, 1e-12);
  EXPECT_EQ(by2000->standard_weight_shown, 1302);
  // The degree comes from the unrounded standard weight: (13.0 - 13.01776) / 13.01776 is -0.136 %,
  // shown as -0.1. Taken from the shown 13.02 it would be -0.154 % and show as -0.2.
  EXPECT_EQ(by2000->degree_shown, -1);
  EXPECT_EQ(by2000->category, Category::Standard);

  const auto by2023 = judge_survey(kSurvey2023, Sex::Girl, 92.0, 13.0);
  ASSERT_TRUE(by2023);
  EXPECT_NEAR(by2023->standard_weight, 12.947084, 1e-12);
  EXPECT_EQ(by2023->standard_weight_shown, 1295);
  // 0.052916 / 12.947084 is +0.409 %, shown as 0.4.
  EXPECT_EQ(by2023->degree_shown, 4);
  EXPECT_EQ(by2023->category, Category::Standard);
}

// One generated border weight with every figure expected for it. The doubles are compared bit for
// bit and the shown figures as integers, so neither needs a tolerance.
struct BorderCase {
  // Refers to the survey object itself, so the border test can tell the surveys apart by address
  // when it labels a failure.
  const SurveyStandard& standard;
  Sex sex;
  double height;
  double weight;
  double standard_weight;
  long long standard_weight_shown;
  double degree;
  long long degree_shown;
  Category category;
};

// For each survey, sex and the heights 70.0, 95.3 and 120.0: the first double
// weight whose shown degree reaches 30.1, 30.0, 20.1, 20.0, 15.1, 15.0, -14.9,
// -15.0, -19.9 and -20.0, and the double just below it.
constexpr BorderCase kBorders[] = {
#include "standards_borders.inc"
};

TEST(SurveyStandards, EveryClassBorderInShownDegrees) {
  for (const BorderCase& c : kBorders) {
    // The weight is printed in hexfloat because the two sides of a border are neighbouring
    // doubles, which look the same at the default decimal precision.
    SCOPED_TRACE(testing::Message() << (&c.standard == &kSurvey2000 ? "2000" : "2023")
                                    << (c.sex == Sex::Boy ? " boy " : " girl ") << c.height
                                    << " cm " << std::hexfloat << c.weight << " kg");
    const auto judged = judge_survey(c.standard, c.sex, c.height, c.weight);
    ASSERT_TRUE(judged);
    // Exact bits matter here: the weights lie one double apart across a border, so a formula
    // evaluated in another order or with fused operations could move a weight to the other side.
    EXPECT_EQ(bits(judged->standard_weight), bits(c.standard_weight));
    EXPECT_EQ(judged->standard_weight_shown, c.standard_weight_shown);
    EXPECT_EQ(bits(judged->degree), bits(c.degree));
    EXPECT_EQ(judged->degree_shown, c.degree_shown);
    EXPECT_EQ(judged->category, c.category);
  }
}

// Guards the border test against a fixture that has lost cases: that loop would still pass with
// fewer entries, or with none for some border.
TEST(SurveyStandards, FixtureReachesEveryShownBorder) {
  // The generated weights cover each shown value on both sides of each border.
  for (long long shown :
       {301, 300, 299, 201, 200, 199, 151, 150, 149, -149, -150, -151, -199, -200, -201}) {
    int seen = 0;
    for (const BorderCase& c : kBorders) seen += c.degree_shown == shown ? 1 : 0;
    // 12 is 2 surveys · 2 sexes · 3 heights. Each shown value occurs at least once per
    // combination: 301 is met only by the weight that reaches 30.1, while 300 is met both just
    // below that weight and by the one that reaches 30.0.
    EXPECT_GE(seen, 12) << shown;
  }
}

// A border belongs to the class farther from Standard on both sides: 150 is Plumpish and -150 is
// Thin. This differs from classify_weight of the 1997 table, where exactly -15 % is still
// Standard.
TEST(SurveyStandards, ClassOfEveryShownBorder) {
  const struct {
    // The shown degree in tenths of a percent, so 299 stands for +29.9 %. Classes are chosen from
    // this rounded integer, not from the computed degree.
    long long tenths;
    Category category;
  } cases[] = {
      {1000, Category::TooHeavy},
      {300, Category::TooHeavy},
      {299, Category::SomewhatTooHeavy},
      {200, Category::SomewhatTooHeavy},
      {199, Category::Plumpish},
      {150, Category::Plumpish},
      {149, Category::Standard},
      {0, Category::Standard},
      {-149, Category::Standard},
      {-150, Category::Thin},
      {-151, Category::Thin},
      {-199, Category::Thin},
      {-200, Category::TooThin},
      {-201, Category::TooThin},
      {-1000, Category::TooThin},
  };
  for (const auto& c : cases) EXPECT_EQ(survey_category(c.tenths), c.category) << c.tenths;
}

TEST(SurveyStandards, CoverHeightsFrom70To120Inclusive) {
  for (const SurveyStandard* standard : {&kSurvey2000, &kSurvey2023}) {
    for (Sex sex : {Sex::Boy, Sex::Girl}) {
      EXPECT_TRUE(survey_standard_weight(*standard, sex, 70.0));
      EXPECT_TRUE(survey_standard_weight(*standard, sex, 120.0));
      // 69.9 and 120.1 are one tenth of a centimetre outside, the nearest one-decimal heights that
      // must be refused.
      EXPECT_FALSE(survey_standard_weight(*standard, sex, 69.9));
      EXPECT_FALSE(survey_standard_weight(*standard, sex, 120.1));
      // Every ordered comparison with NaN is false, so a check that only rejects heights below 70
      // or above 120 would let it through.
      EXPECT_FALSE(survey_standard_weight(*standard, sex, std::nan("")));
      EXPECT_TRUE(judge_survey(*standard, sex, 70.0, 8.0));
      EXPECT_TRUE(judge_survey(*standard, sex, 120.0, 22.0));
      // The judgement has to come back empty for the same heights as the standard weight, even
      // though the weight given is a plausible one.
      EXPECT_FALSE(judge_survey(*standard, sex, 69.9, 8.0));
      EXPECT_FALSE(judge_survey(*standard, sex, 120.1, 22.0));
    }
  }
}

TEST(SurveyStandards, StandardWeightsAtTheEndsOfTheRange) {
  // a·H² + b·H + c worked out by hand in decimals, shown in hundredths.
  const struct {
    const SurveyStandard& standard;
    Sex sex;
    double height;
    double decimal;
    long long shown;
  } cases[] = {
      {kSurvey2000, Sex::Boy, 70.0, 8.4593, 846},  {kSurvey2000, Sex::Boy, 120.0, 22.1993, 2220},
      {kSurvey2000, Sex::Girl, 70.0, 8.2310, 823}, {kSurvey2000, Sex::Girl, 120.0, 22.5960, 2260},
      {kSurvey2023, Sex::Boy, 70.0, 8.9616, 896},  {kSurvey2023, Sex::Boy, 120.0, 22.5911, 2259},
      {kSurvey2023, Sex::Girl, 70.0, 8.4201, 842}, {kSurvey2023, Sex::Girl, 120.0, 22.4971, 2250},
  };
  for (const auto& c : cases) {
    const auto s = survey_standard_weight(c.standard, c.sex, c.height);
    ASSERT_TRUE(s);
    // The tolerance absorbs the last-bit errors of evaluating the polynomial in binary; the shown
    // figure on the next line still has to match exactly.
    EXPECT_NEAR(*s, c.decimal, 1e-9) << c.height;
    EXPECT_EQ(round_scaled(*s, 2), c.shown) << c.height;
  }
}

// The function returns value · 10^places as an integer, rounded half away from zero on the exact
// binary value. Multiplying in double first would go wrong: 0.15 is stored slightly below 0.15,
// yet 0.15 * 10 rounds to 1.5 and would give 2 instead of 1. Adding 0.5 and truncating would
// likewise turn 0.49999999999999994 into 1.
TEST(RoundScaled, KnownValues) {
  const struct {
    double value;
    int places;
    long long expected;
  } cases[] = {
      {0.25, 1, 3},       // a tie in binary: away from zero
      {-0.25, 1, -3},     //
      {0.35, 1, 3},       // 0.34999999999999997779...
      {-0.35, 1, -3},     //
      {0.05, 1, 1},       // 0.05000000000000000277...
      {0.15, 1, 1},       // 0.14999999999999999445...
      {1.005, 2, 100},    // 1.00499999999999989342...
      {1.125, 2, 113},    // a tie at two places
      {-1.125, 2, -113},  //
      {2.5, 0, 3},        //
      {-2.5, 0, -3},      //
      {0.5, 0, 1},        //
      {0.49999999999999994, 0, 0},
      {0.0, 2, 0},
      {-0.0, 2, 0},
      {std::numeric_limits<double>::denorm_min(), 2, 0},
      {std::numeric_limits<double>::min(), 2, 0},
      {0.004999999999999999, 2, 0},
      {0.005, 2, 1},  // 0.005000000000000000104...
      {13.01776, 2, 1302},
      {12.947084, 2, 1295},
      {1099511627775.5, 0, 1099511627776},  // just below 2^40
      {-1099511627775.75, 2, -109951162777575},
      {1e-300, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_scaled(c.value, c.places), c.expected)
        << std::hexfloat << c.value << " at " << c.places;
  }
  // Far beyond any figure shown: saturated, never an out-of-range shift.
  EXPECT_EQ(yoji::round_scaled(1e300, 1), 0x7FFFFFFFFFFFFFFF);
  // Saturation is symmetric: the lower limit is the negated maximum, one above the smallest long
  // long.
  EXPECT_EQ(yoji::round_scaled(-1e300, 1), -0x7FFFFFFFFFFFFFFF);
  // NaN has no sign to follow and is expected at the positive limit.
  EXPECT_EQ(yoji::round_scaled(std::numeric_limits<double>::quiet_NaN(), 1), 0x7FFFFFFFFFFFFFFF);
  EXPECT_EQ(yoji::round_scaled(std::numeric_limits<double>::infinity(), 2), 0x7FFFFFFFFFFFFFFF);
}

#if LDBL_MANT_DIG >= 60

// Returns value·10^places rounded half away from zero: the product of a
// double and 100 needs at most 60 bits, so long double holds it exactly.
long long exact_rounded(double value, int places) {
  // The conversion is exact, and so is each multiplication by 10 for up to two places; a third
  // place could need more bits than the guard above ensures.
  long double scaled = value;
  for (int i = 0; i < places; ++i) scaled *= 10;
  // Rounds halves away from zero whatever the current rounding mode. The result must fit a long
  // long, which holds for the callers here: values below 2^40 times 100 stay below 2^47.
  return std::llroundl(scaled);
}

TEST(RoundScaled, MatchesExactLongDoubleArithmetic) {
  // The fixed seed makes a failure repeatable with the same standard library; the distributions
  // may draw other values with another one.
  std::mt19937_64 random(20231104);
  // Together with a significand in [1, 2) this gives magnitudes from 2^-30 up to just below 2^40.
  std::uniform_int_distribution<int> exponent(-30, 39);
  std::uniform_int_distribution<std::uint64_t> significand(0, (std::uint64_t{1} << 52) - 1);
  std::uniform_int_distribution<long long> whole(-(1LL << 36), 1LL << 36);
  for (int i = 0; i < 200000; ++i) {
    // The cycle of 3 for the places and the cycle of 4 for the ties share no factor, so every
    // number of places meets ties within 12 rounds.
    const int places = i % 3;
    double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(significand(random)), -52),
                              exponent(random));
    if (i % 2 == 1) value = -value;
    // Every fourth value is a tie: an odd number of halves, quarters or eighths.
    if (i % 4 == 3) {
      // An odd number over 2^(places+1) lands exactly on a half once scaled: with two places, 1/8
      // · 100 = 12.5. The numerator stays below 2^38, so the double is exact. The sign now comes
      // from whole and replaces the one set above.
      value = std::ldexp(static_cast<double>(2 * whole(random) + 1), -(places + 1));
    }
    // ASSERT stops at the first mismatch instead of reporting up to 200000 of them.
    ASSERT_EQ(round_scaled(value, places), exact_rounded(value, places))
        << std::hexfloat << value << " at " << places;
  }
}

TEST(RoundScaled, MatchesExactLongDoubleArithmeticNearEveryShownDegree) {
  // Every degree from -100.0 to +100.0 % and its neighbours, as computed.
  for (long long tenths = -1000; tenths <= 1000; ++tenths) {
    // Each step tests the shown figure and the halfway point above it, for example 0.3 and 0.35
    // for 3 tenths.
    for (double mid :
         {static_cast<double>(tenths) / 10.0, (static_cast<double>(tenths) + 0.5) / 10.0}) {
      // The far targets only give the direction: each call moves by a single double, so the
      // rounding is tried just below, at and just above the point.
      for (double x : {std::nextafter(mid, -1e9), mid, std::nextafter(mid, 1e9)}) {
        ASSERT_EQ(round_scaled(x, 1), exact_rounded(x, 1)) << std::hexfloat << x;
        // A tenth of the value at one more place has the same borders, so this covers the
        // two-place rounding used for shown weights.
        ASSERT_EQ(round_scaled(x / 10.0, 2), exact_rounded(x / 10.0, 2)) << std::hexfloat << x;
      }
    }
  }
}

#endif

// The optionals follow the outcome: Judged has both, NotJudgeable has only the standard weight,
// and OutOfRange has neither.
struct TableCase {
  Sex sex;
  double height;
  double weight;
  TableOutcome outcome;
  std::optional<Category> category;
  std::optional<double> standard_weight;
};

TEST(Table1997, EdgeCases) {
  constexpr auto judged = TableOutcome::Judged;
  constexpr auto not_judgeable = TableOutcome::NotJudgeable;
  constexpr auto out = TableOutcome::OutOfRange;
  const TableCase cases[] = {
      // One-decimal weights on a border.
      {Sex::Boy, 116.0, 26.7, judged, Category::TooHeavy, 20.5},
      {Sex::Boy, 116.0, 26.6, judged, Category::SomewhatTooHeavy, 20.5},
      {Sex::Boy, 116.0, 24.6, judged, Category::SomewhatTooHeavy, 20.5},
      {Sex::Boy, 116.0, 24.5, judged, Category::Plumpish, 20.5},
      {Sex::Boy, 116.0, 23.5, judged, Category::Standard, 20.5},
      {Sex::Boy, 116.0, 17.4, judged, Category::Thin, 20.5},
      {Sex::Boy, 116.0, 16.4, judged, Category::Thin, 20.5},
      {Sex::Boy, 116.0, 16.3, judged, Category::TooThin, 20.5},
      {Sex::Boy, 116.0, 12.3, judged, Category::TooThin, 20.5},
      // Below -40 % of the own row: the 112.5 row judges, the own row's weight is shown.
      {Sex::Boy, 116.0, 12.2, judged, Category::TooThin, 20.5},
      {Sex::Girl, 91.0, 16.25, judged, Category::TooHeavy, 12.5},
      {Sex::Girl, 91.0, 15.0, judged, Category::SomewhatTooHeavy, 12.5},
      {Sex::Girl, 91.0, 10.0, judged, Category::Thin, 12.5},
      {Sex::Girl, 91.0, 7.5, judged, Category::TooThin, 12.5},
      {Sex::Boy, 83.0, 14.3, judged, Category::TooHeavy, 11.0},
      {Sex::Boy, 83.0, 13.2, judged, Category::SomewhatTooHeavy, 11.0},
      {Sex::Boy, 83.0, 8.8, judged, Category::Thin, 11.0},
      {Sex::Boy, 83.0, 6.6, judged, Category::TooThin, 11.0},
      // Two-decimal weights whose threshold is not the decimal value.
      {Sex::Boy, 113.0, 23.52, judged, Category::Plumpish, 19.6},
      {Sex::Boy, 113.0, 22.54, judged, Category::Standard, 19.6},
      {Sex::Boy, 113.0, 15.68, judged, Category::TooThin, 19.6},
      {Sex::Boy, 111.0, 22.56, judged, Category::Plumpish, 18.8},
      {Sex::Boy, 111.0, 15.04, judged, Category::TooThin, 18.8},
      {Sex::Boy, 98.0, 17.88, judged, Category::SomewhatTooHeavy, 14.9},
      {Sex::Boy, 71.0, 6.72, judged, Category::Thin, 8.4},
      {Sex::Boy, 71.0, 7.14, judged, Category::Thin, 8.4},
      {Sex::Girl, 88.0, 14.28, judged, Category::Plumpish, 11.9},
      {Sex::Girl, 86.0, 14.69, judged, Category::SomewhatTooHeavy, 11.3},
      // No row gives a class.
      {Sex::Boy, 70.1, 5.03, not_judgeable, std::nullopt, 8.4},
      {Sex::Boy, 100.0, 5.03, not_judgeable, std::nullopt, 14.9},
      {Sex::Boy, 117.5, 5.03, not_judgeable, std::nullopt, 20.5},
      {Sex::Boy, 117.5, 5.04, judged, Category::TooThin, 20.5},
      {Sex::Boy, 117.5, 2.0, not_judgeable, std::nullopt, 20.5},
      {Sex::Girl, 70.1, 4.91, not_judgeable, std::nullopt, 8.2},
      {Sex::Girl, 117.5, 4.91, not_judgeable, std::nullopt, 20.6},
      {Sex::Girl, 117.5, 4.92, judged, Category::TooThin, 20.6},
      // The table's range: 70.1 to 117.5 cm.
      {Sex::Boy, 70.1, 8.4, judged, Category::Standard, 8.4},
      {Sex::Girl, 117.5, 20.6, judged, Category::Standard, 20.6},
      {Sex::Boy, 70.0, 8.4, out, std::nullopt, std::nullopt},
      {Sex::Girl, 70.0, 8.2, out, std::nullopt, std::nullopt},
      {Sex::Boy, 117.6, 21.4, out, std::nullopt, std::nullopt},
      {Sex::Girl, 117.6, 21.6, out, std::nullopt, std::nullopt},
      {Sex::Boy, 120.0, 22.0, out, std::nullopt, std::nullopt},
      {Sex::Girl, std::nan(""), 10.0, out, std::nullopt, std::nullopt},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.sex == Sex::Boy ? "boy " : "girl ") << c.height << " cm "
                                    << c.weight << " kg");
    const TableJudgement judgement = judge_table_1997(c.sex, c.height, c.weight);
    EXPECT_EQ(judgement.outcome, c.outcome);
    EXPECT_EQ(judgement.category, c.category);
    // The standard weight is always the own row's, even when a lower row supplied the class. An
    // empty expected value also checks that none is reported out of range.
    EXPECT_EQ(judgement.standard_weight, c.standard_weight);
  }
}

// The lower end of a span is excluded and the upper end included: boys at 115.0 cm still get 19.6,
// at 115.1 they get 20.5, and 117.5 is the last height with that weight.
TEST(Table1997, OwnRowStandardWeightOfEveryRowSpan) {
  // A height above a row height up to the next belongs to the upper row.
  const struct {
    Sex sex;
    double height;
    double standard_weight;
  } cases[] = {
      {Sex::Boy, 116.0, 20.5}, {Sex::Boy, 115.0, 19.6},  {Sex::Boy, 115.1, 20.5},
      {Sex::Boy, 117.5, 20.5}, {Sex::Boy, 70.1, 8.4},    {Sex::Boy, 72.5, 8.4},
      {Sex::Boy, 72.6, 8.9},   {Sex::Girl, 92.0, 12.5},  {Sex::Girl, 92.5, 12.5},
      {Sex::Girl, 92.6, 13.2}, {Sex::Girl, 117.5, 20.6}, {Sex::Girl, 70.1, 8.2},
  };
  for (const auto& c : cases) {
    // 15.0 kg is only a filler that keeps the judgement on the own row: it lies above -40 % of
    // even the heaviest row here, 20.6 · 0.6 = 12.36.
    EXPECT_EQ(judge_table_1997(c.sex, c.height, 15.0).standard_weight, c.standard_weight)
        << c.height;
  }
}

// Checks all the classes used in these tests, so only the two outermost may count as extreme; the
// neighbours SomewhatTooHeavy and Thin must not.
TEST(Standards, ExtremesCallForAMedicalExamination) {
  EXPECT_TRUE(is_extreme(Category::TooHeavy));
  EXPECT_FALSE(is_extreme(Category::SomewhatTooHeavy));
  EXPECT_FALSE(is_extreme(Category::Plumpish));
  EXPECT_FALSE(is_extreme(Category::Standard));
  EXPECT_FALSE(is_extreme(Category::Thin));
  EXPECT_TRUE(is_extreme(Category::TooThin));
}

}  // namespace
}  // namespace yoji
