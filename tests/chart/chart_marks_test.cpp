// SPDX-License-Identifier: MIT
// The marks of a chart of many children: one dot per square where children
// are, in one path per panel and kind, each child still counted; worked out
// here by hand from the axes of svg_chart.hpp.
#include "chart/chart_marks.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

#include "chart/svg_chart.hpp"
#include "svg_text.hpp"

namespace yoji {
namespace {

using test::between;
using test::count;
using test::XY;

std::string boys_panel(const std::string& svg) {
  return between(svg, "<g class=\"panel boys\">", "<g class=\"panel");
}
std::string girls_panel(const std::string& svg) {
  return between(svg, "<g class=\"panel girls\">", "<g class=\"legend\">");
}

// Returns the dots of a group of merged points (the d of its paths, which
// are two alike), in order.
std::vector<XY> dots(const std::string& group) {
  static const std::regex path(R"re(<path class="dots" [^>]* d="([^"]*)"/>)re");
  static const std::regex dot(R"re(M([-0-9.]+) ([-0-9.]+)h0)re");
  std::vector<std::string> paths;
  for (std::sregex_iterator i(group.begin(), group.end(), path), end; i != end; ++i) {
    paths.push_back((*i)[1]);
  }
  std::vector<XY> found;
  if (paths.empty()) return found;
  EXPECT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths.front(), paths.back());
  const std::string& d = paths.front();
  for (std::sregex_iterator i(d.begin(), d.end(), dot), end; i != end; ++i) {
    found.push_back({std::stod((*i)[1]), std::stod((*i)[2])});
  }
  return found;
}

TEST(ChartMarks, MergedPointsAreDotsOnePerSquareAndStillCounted) {
  // Boys at x = 80 + 10·(H − 70), y = 96 + 12·(35 − W); squares of 2 units.
  const std::vector<ChartPoint> points = {
      {Sex::Boy, 92.0, 13.0},   // 300, 360: drawn
      {Sex::Boy, 92.1, 13.0},   // 301, 360: the same square
      {Sex::Boy, 92.0, 13.1},   // 300, 358.8: the square above
      {Sex::Boy, 92.2, 13.0},   // 302, 360: the square to the right
      {Sex::Boy, 92.0, 40.0},   // 300, 96 hollow, on the edge: drawn
      {Sex::Boy, 92.1, 36.0},   // 301, 96 hollow: the same square
      {Sex::Boy, 92.0, 34.9},   // 300, 97.2 filled: not merged with the hollow ones
      {Sex::Girl, 92.1, 13.0},  // 901, 360: her own panel
      {Sex::Girl, 92.0, 13.0},  // 900, 360: the same square
  };
  const std::string merged = svg_chart({ChartStandard::Survey2023, true, true, 2.0}, points);
  EXPECT_EQ(count(merged, "<circle "), 0u);
  const std::string boys = boys_panel(merged);
  const std::vector<XY> filled = dots(between(boys, "<g class=\"points\"", "</g>"));
  const std::vector<XY> hollow = dots(between(boys, "<g class=\"edge-points\"", "</g>"));
  const std::vector<XY> girls = dots(between(girls_panel(merged), "<g class=\"points\"", "</g>"));
  ASSERT_EQ(filled.size(), 4u);
  EXPECT_DOUBLE_EQ(filled[0].x, 300);
  EXPECT_DOUBLE_EQ(filled[0].y, 360);
  EXPECT_DOUBLE_EQ(filled[1].y, 358.8);
  EXPECT_DOUBLE_EQ(filled[2].x, 302);
  EXPECT_DOUBLE_EQ(filled[3].y, 97.2);
  ASSERT_EQ(hollow.size(), 1u);
  EXPECT_DOUBLE_EQ(hollow[0].x, 300);
  EXPECT_DOUBLE_EQ(hollow[0].y, 96);
  ASSERT_EQ(girls.size(), 1u);
  EXPECT_DOUBLE_EQ(girls[0].x, 901);
  EXPECT_EQ(dots(between(girls_panel(merged), "<g class=\"edge-points\"", "</g>")).size(), 0u);
  // A dot looks like a circle: white under the filled colour, the colour under a hollow white.
  EXPECT_NE(boys.find("stroke=\"#FFFFFF\" stroke-width=\"9\""), std::string::npos);
  EXPECT_NE(boys.find("stroke-width=\"7\""), std::string::npos);
  EXPECT_NE(merged.find("男の子 7 人"), std::string::npos) << "every child counted";
  EXPECT_NE(merged.find("女の子 2 人"), std::string::npos);
  EXPECT_NE(merged.find("軸の端に: 2 人"), std::string::npos);
  EXPECT_EQ(count(svg_chart({}, points), "<circle "), points.size()) << "without merging";
}

TEST(ChartMarks, CirclesWithTwoDecimalsUnlessMerged) {
  ChartMarks circles(0, 640, 600);
  circles.add(0, {300, 358.8, false});
  circles.add(0, {300, 358.8, false});
  std::string out;
  circles.append_groups(out, 0, "#123456");
  EXPECT_EQ(count(out, "<circle cx=\"300.00\" cy=\"358.80\" r=\"4\"/>"), 2u) << out;
  EXPECT_EQ(circles.size(),
            2 * std::string("<circle cx=\"300.00\" cy=\"358.80\" r=\"4\"/>\n").size());
}

TEST(ChartMarks, PointsBeyondTheChartShareItsLastSquare) {
  ChartMarks dots(2, 10, 10);  // squares 0-5 across and down
  for (const ChartPlacement at : {ChartPlacement{100, 100, false}, ChartPlacement{10.5, 11, false},
                                  ChartPlacement{-3, 1, false}, ChartPlacement{0.5, 0.5, false},
                                  ChartPlacement{9.9, 9.9, false}}) {
    dots.add(0, at);
  }
  std::string out;
  dots.append_groups(out, 0, "#123456");
  // The first of the last square, the first of the first, and 9.9 in square 4.
  EXPECT_NE(out.find("d=\"M100.00 100.00h0M-3.00 1.00h0M9.90 9.90h0\""), std::string::npos) << out;
}

}  // namespace
}  // namespace yoji
