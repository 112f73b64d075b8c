// SPDX-License-Identifier: MIT
// The chart as headless Chromium draws it (tests/chart/render.mjs): each
// child's point in its colour where the axes of svg_chart.hpp put it, and
// the bands' fills where the standards put them; worked out here by hand.
// Skipped while node, Chromium or web/node_modules are not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chart/svg_chart.hpp"
#include "sample_children.hpp"

namespace yoji {
namespace {

namespace fs = std::filesystem;

using Pixel = std::pair<int, int>;

// Returns a reason to skip the render, or empty when everything it needs is here.
std::string missing_tools() {
  if (std::string(NODE).empty()) return "node is not installed";
  if (std::string(CHROMIUM).empty()) return "chromium is not installed";
  const fs::path puppeteer = fs::path(YOJI_SOURCE_DIR) / "web/node_modules/puppeteer-core";
  if (!fs::exists(puppeteer)) return "web/node_modules is not installed (make web)";
  return {};
}

// Renders svg to name.png in the build folder; returns the colour of each pixel, "#RRGGBB".
std::map<Pixel, std::string> render(const std::string& svg, const std::string& name,
                                    const std::vector<Pixel>& pixels) {
  const std::string base = std::string(CHART_OUTPUT_DIR) + "/" + name;
  std::ofstream(base + ".svg", std::ios::binary) << svg;
  std::string command = std::string(NODE) + " '" + YOJI_SOURCE_DIR + "/tests/chart/render.mjs' '" +
                        YOJI_SOURCE_DIR + "/web' '" + base + ".svg' '" + base + ".png'";
  for (const auto& [x, y] : pixels) {
    command.append(" ").append(std::to_string(x)).append(",").append(std::to_string(y));
  }
  command.append(" > '").append(base).append(".txt'");
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::map<Pixel, std::string> colours;
  std::ifstream in(base + ".txt");
  int x = 0;
  int y = 0;
  std::string colour;
  while (in >> x >> y >> colour) colours[{x, y}] = colour;
  return colours;
}

// Returns the pixel holding a child's centre in panel p, by the documented axes.
Pixel pixel_of(int panel, double height, double weight) {
  return {static_cast<int>(std::floor(80 + 600 * panel + 10 * (height - 70))),
          static_cast<int>(std::floor(96 + 12 * (35 - weight)))};
}

struct Expected {
  Pixel pixel;
  std::string colour;
};

// Checks every expected pixel of a render.
void expect_colours(const std::string& svg, const std::string& name,
                    const std::vector<Expected>& expected) {
  std::vector<Pixel> pixels;
  for (const Expected& e : expected) pixels.push_back(e.pixel);
  const auto colours = render(svg, name, pixels);
  for (const Expected& e : expected) {
    ASSERT_TRUE(colours.count(e.pixel)) << e.pixel.first << "," << e.pixel.second;
    EXPECT_EQ(colours.at(e.pixel), e.colour)
        << name << " at " << e.pixel.first << "," << e.pixel.second;
  }
}

// The children's points: boys' dark blue in the first panel, girls' dark
// reddish purple in the second.
std::vector<Expected> sample_points() {
  std::vector<Expected> expected;
  for (const ChartPoint& child : chart_sample::kChildren) {
    const bool boy = child.sex == Sex::Boy;
    expected.push_back(
        {pixel_of(boy ? 0 : 1, child.height, child.weight), boy ? "#1A3A8A" : "#9C1C5B"});
  }
  return expected;
}

TEST(ChartRender, EachPointAndBandIsWhereTheNumbersPutIt2023) {
  if (const std::string why = missing_tools(); !why.empty()) GTEST_SKIP() << why;
  std::vector<Expected> expected = sample_points();
  // Boys at 95 cm: S = 0.002961·95² − 0.2900·95 + 14.7527 = 13.925725 kg; each
  // class's fill at a degree inside it (+40, +25, +17.5, 0, −17.5, −30 %).
  const double s = 13.925725;
  const std::pair<double, const char*> classes[] = {
      {1.40, "#EAAE80"}, {1.25, "#F2CF80"},  {1.175, "#F8F3AA"},
      {1.00, "#BFE7DC"}, {0.825, "#91CEF1"}, {0.70, "#66AAD1"},
  };
  for (const auto& [factor, colour] : classes)
    expected.push_back({pixel_of(0, 95, s * factor), colour});
  expect_colours(svg_chart({ChartStandard::Survey2023, true, true}, chart_sample::kChildren),
                 "render_2023", expected);
}

TEST(ChartRender, TheTableBandsStepAtEachRow1997) {
  if (const std::string why = missing_tools(); !why.empty()) GTEST_SKIP() << why;
  std::vector<Expected> expected = sample_points();
  // Boys, 15.86 kg: in row 92.5 (13.5 kg, 92.5–95.0 cm) between +15 % and +20 %,
  // 太りぎみ; in row 95.0 (14.2 kg, 95.0–97.5 cm) below +15 % (16.33 kg), 標準.
  expected.push_back({pixel_of(0, 93.75, 15.86), "#F8F3AA"});
  expected.push_back({pixel_of(0, 96.25, 15.86), "#BFE7DC"});
  // Girls, row 110.0 (18.8 kg): 10.5 kg is below −40 % (11.28 kg), left white.
  expected.push_back({pixel_of(1, 111.25, 10.5), "#FFFFFF"});
  // Girls, row 110.0: 14 kg is between −20 % (15.04) and −40 %, やせ過ぎ.
  expected.push_back({pixel_of(1, 111.25, 14.0), "#66AAD1"});
  expect_colours(svg_chart({ChartStandard::Table1997, true, true}, chart_sample::kChildren),
                 "render_1997", expected);
}

TEST(ChartRender, AGirlsOnlyChartPutsHerInTheFirstPanel2000) {
  if (const std::string why = missing_tools(); !why.empty()) GTEST_SKIP() << why;
  const ChartPoint girl{Sex::Girl, 92, 13};
  expect_colours(svg_chart({ChartStandard::Survey2000, false, true}, std::span(&girl, 1)),
                 "render_2000_girls", {{pixel_of(0, 92, 13), "#9C1C5B"}});
}

}  // namespace
}  // namespace yoji
