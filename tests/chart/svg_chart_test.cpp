// SPDX-License-Identifier: MIT
// The chart's document: well-formed XML, its panels and bands per standard
// and options, its texts, and each point where the axes of svg_chart.hpp put
// it (x = 80 + 600·p + 10·(H − 70), y = 96 + 12·(35 − W)), worked out here
// by hand.
#include "chart/svg_chart.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "sample_children.hpp"
#include "svg_text.hpp"

namespace yoji {
namespace {

using test::between;
using test::count;
using test::XY;

// Returns the centres of the circles in text, in order.
std::vector<XY> circles(const std::string& text) {
  // This matches only circles whose first two attributes are cx and then cy, so a change in the
  // chart's attribute order would make every position test find nothing.
  static const std::regex circle(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)")re");
  std::vector<XY> found;
  for (std::sregex_iterator i(text.begin(), text.end(), circle), end; i != end; ++i) {
    found.push_back({std::stod((*i)[1]), std::stod((*i)[2])});
  }
  return found;
}

// Returns the points attribute of a panel's band of class c.
std::string band_points(const std::string& panel, int c) {
  const std::string marker = "class=\"band c" + std::to_string(c) + "\"";
  // The part found starts at the marker and stops before "/>". The opening points=" is 8
  // characters long, so substr(at + 8) begins at the first vertex. The closing quote stays in the
  // result, which is why callers search it or count commas and don't compare the whole string. A
  // missing band gives an empty string, so those searches fail and the counts are 0.
  const std::string band = between(panel, marker, "/>");
  const auto at = band.find("points=\"");
  return at == std::string::npos ? std::string() : band.substr(at + 8);
}

std::string boys_panel(const std::string& svg) {
  // The end marker has no closing quote, so it matches the opening of the girls' panel, and
  // between() looks for it past the start marker so that the boys' own tag can't end the part.
  // Without a girls' panel the part runs to the end of the document, legend included.
  return between(svg, "<g class=\"panel boys\">", "<g class=\"panel");
}
std::string girls_panel(const std::string& svg) {
  // This relies on the document's order, with the legend after the girls' panel.
  return between(svg, "<g class=\"panel girls\">", "<g class=\"legend\">");
}

// The tests that must hold whatever the standard is loop over this list; a new standard has to be
// added here to be covered by them.
constexpr std::array<ChartStandard, 3> kStandards = {
    ChartStandard::Table1997, ChartStandard::Survey2000, ChartStandard::Survey2023};

TEST(SvgChart, ParsesAsXmlForEveryStandardAndPanels) {
  // The girl's 40 kg is above the 35 kg end of the axis, so a document with her panel also puts
  // the markup of an edge point through the parser.
  const std::vector<ChartPoint> points = {{Sex::Boy, 92, 13}, {Sex::Girl, 101.5, 40}};
  for (const ChartStandard standard : kStandards) {
    for (const int panels : {0, 1, 2, 3}) {
      // The number is a bit mask, with bit 0 for the boys' panel and bit 1 for the girls': 2 asks
      // for girls alone, 0 for no panel. It also goes into the file name, so each of the 12
      // documents keeps its own file.
      const ChartOptions options{standard, (panels & 1) != 0, (panels & 2) != 0};
      const std::string path = std::string(CHART_OUTPUT_DIR) + "/parse_" +
                               std::to_string(static_cast<int>(standard)) + "_" +
                               std::to_string(panels) + ".svg";
      // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
      // and closed before xmllint opens it. A named stream would need closing first.
      std::ofstream(path, std::ios::binary) << svg_chart(options, points);
      ASSERT_NE(std::string(XMLLINT), "") << "xmllint is missing (tools/install-deps)";
      // The quotes keep an output directory with spaces in its name one argument for the shell.
      const std::string command = std::string(XMLLINT) + " --noout '" + path + "'";
      EXPECT_EQ(std::system(command.c_str()), 0) << path;
    }
  }
}

TEST(SvgChart, DrawsOnePanelPerSexAskedForWithSixBandsEach) {
  struct Case {
    bool boys;
    bool girls;
    const char* width;
  };
  // A second panel adds 600 to the width, the same 600 as the shift of p in x. With no panel at
  // all the document keeps the width of one, 640.
  for (const Case& c : {Case{true, true, "width=\"1240\""}, Case{true, false, "width=\"640\""},
                        Case{false, true, "width=\"640\""}, Case{false, false, "width=\"640\""}}) {
    for (const ChartStandard standard : kStandards) {
      const std::string svg = svg_chart({standard, c.boys, c.girls}, {});
      const std::size_t panels = (c.boys ? 1u : 0u) + (c.girls ? 1u : 0u);
      EXPECT_EQ(count(svg, "<g class=\"panel boys\">"), c.boys ? 1u : 0u);
      EXPECT_EQ(count(svg, "<g class=\"panel girls\">"), c.girls ? 1u : 0u);
      // The total and the count per class work together: the loop below shows that classes 0 to 5
      // each occur once a panel, and the total leaves no room for a band of another class.
      EXPECT_EQ(count(svg, "class=\"band c"), 6 * panels);
      for (int band = 0; band < 6; ++band) {
        EXPECT_EQ(count(svg, "class=\"band c" + std::to_string(band) + "\""), panels);
      }
      EXPECT_EQ(count(svg, "身長 (cm)"), panels);
      EXPECT_EQ(count(svg, "体重 (kg)"), panels);
      EXPECT_NE(svg.find(c.width), std::string::npos);
    }
  }
}

TEST(SvgChart, TheTitleAndLegendNameTheStandardAndItsClasses) {
  struct Case {
    ChartStandard standard;
    const char* title;
    std::array<const char*, 6> names;
  };
  const Case cases[] = {
      {ChartStandard::Table1997,
       "1997年 標準体重表 による肥満度判定",
       {"太り過ぎ", "やや太り過ぎ", "太りぎみ", "標準", "やせ", "やせ過ぎ"}},
      {ChartStandard::Survey2000,
       "2000年 乳幼児身体発育調査 による肥満度判定",
       {"太りすぎ", "やや太りすぎ", "太りぎみ", "ふつう", "やせ", "やせすぎ"}},
      {ChartStandard::Survey2023,
       "2023年 乳幼児身体発育調査 による肥満度判定",
       {"太りすぎ", "やや太りすぎ", "太りぎみ", "ふつう", "やせ", "やせすぎ"}},
  };
  for (const Case& c : cases) {
    const std::string svg = svg_chart({c.standard, true, true}, {});
    // The title is expected twice, once as the document's title element and once as drawn text, so
    // each form is counted with its own tags.
    EXPECT_EQ(count(svg, std::string("<title>") + c.title + "</title>"), 1u);
    EXPECT_EQ(count(svg, std::string(">") + c.title + "</text>"), 1u);
    // The part ends at the first closing g tag, so a group nested in the legend would cut it short
    // and names after it would be missed.
    const std::string legend = between(svg, "<g class=\"legend\">", "</g>");
    for (const char* name : c.names) {
      // The ">" before the name matters because one name can end another: 太りすぎ is also the end of
      // やや太りすぎ, and a bare search would count it twice.
      EXPECT_EQ(count(legend, std::string(">") + name + "</text>"), 1u) << name;
    }
  }
}

TEST(SvgChart, TheTableBandsAreOneStepPerRowUpTo117_5) {
  const std::string svg = svg_chart({ChartStandard::Table1997, true, true}, {});
  const std::string boys = boys_panel(svg);
  const std::string girls = girls_panel(svg);
  // Boys' row 92.5 cm, 13.5 kg, holds from 92.5 to 95.0 cm: +15 % at 15.525 kg
  // tops 標準 and bottoms 太りぎみ.
  EXPECT_NE(band_points(boys, 3).find("305.00,329.70 330.00,329.70"), std::string::npos);
  // A band's outline runs left to right along its upper side and back right to left along its
  // lower one. The edge shared with 標準 therefore has its two vertices in the opposite order here.
  EXPECT_NE(band_points(boys, 2).find("330.00,329.70 305.00,329.70"), std::string::npos);
  // Girls' row 70.0 cm, 8.2 kg, from 70.0 to 72.5 cm: -20 % at 6.56 kg, and
  // -40 % at 4.92 kg below the axis, so on it.
  EXPECT_NE(band_points(girls, 5).find("680.00,437.28 705.00,437.28"), std::string::npos);
  EXPECT_NE(band_points(girls, 5).find("705.00,456.00 680.00,456.00"), std::string::npos);
  // Two vertices a row on each side, rows 70.0 to 115.0; the top band's upper side is the edge.
  EXPECT_EQ(count(band_points(boys, 3), ","), 2u * 19 * 2);
  // A vertex has one comma, so counting commas counts vertices: 2 corners on the edge and 19 rows
  // of 2 below make 40.
  EXPECT_EQ(count(band_points(boys, 0), ","), 2u + 19 * 2);
  // The dashed standard weight steps with the rows: 13.5 kg from 92.5 to 95.0 cm.
  EXPECT_NE(between(boys, "class=\"standard\"", "/>").find("305.00,354.00 330.00,354.00"),
            std::string::npos);
  // Nothing of the bands beyond 117.5 cm (x 555).
  static const std::regex vertex(R"((\d+\.\d\d),)");
  // The boys' panel has p = 0, so 117.5 cm is at 80 + 10·47.5 = 555. The pattern wants a comma
  // after the number and so picks the x of a vertex, never its y.
  for (int c = 0; c < 6; ++c) {
    const std::string points = band_points(boys, c);
    for (std::sregex_iterator i(points.begin(), points.end(), vertex), end; i != end; ++i) {
      EXPECT_LE(std::stod((*i)[1]), 555.0);
    }
  }
}

TEST(SvgChart, TheSurveyBandsFollowTheCurvesEveryHalfCentimetre) {
  // 2023, girl, 92 cm: S = 12.947084 kg; +15 % at 14.8891466 kg.
  const std::string s2023 = girls_panel(svg_chart({ChartStandard::Survey2023, true, true}, {}));
  // Girls are in the second panel: x = 680 + 10·22 = 900, and y = 96 + 12·(35 − 14.8891466) =
  // 337.33. The spaces on both sides make the text match a whole vertex.
  EXPECT_NE(band_points(s2023, 3).find(" 900.00,337.33 "), std::string::npos);
  // A curve has one vertex a sample, not a step of two, so the shared edge reads the same in both
  // bands whichever way they run.
  EXPECT_NE(band_points(s2023, 2).find(" 900.00,337.33 "), std::string::npos);
  EXPECT_NE(between(s2023, "class=\"standard\"", "/>").find(" 900.00,360.63 "), std::string::npos);
  // 2000, boy, 100 cm: S = 0.00206·100² − 0.1166·100 + 6.5273 = 15.4673 kg; +30 % at 20.10749 kg.
  const std::string s2000 = boys_panel(svg_chart({ChartStandard::Survey2000, true, false}, {}));
  // The lower side of the top class is the +30 % curve: x = 80 + 10·30 = 380 and y = 96 + 12·(35 −
  // 20.10749) = 274.71.
  EXPECT_NE(band_points(s2000, 0).find(" 380.00,274.71 "), std::string::npos);
  // 101 samples, 70.0 to 120.0 cm, on each side of a middle band; the lowest goes down to the axis.
  EXPECT_EQ(count(band_points(s2023, 3), ","), 202u);
  EXPECT_EQ(count(band_points(s2023, 5), ","), 101u + 2);
  EXPECT_NE(band_points(s2023, 5).find("1180.00,456.00 680.00,456.00"), std::string::npos);
  // rfind with position 0 tests for a prefix. The top band has to begin with the two corners of
  // its upper side, at y 96 (35 kg), before the curve that closes it.
  EXPECT_EQ(band_points(s2023, 0).rfind(" 680.00,96.00 1180.00,96.00 ", 0), 0u);
}

TEST(SvgChart, APointLandsWhereTheNumbersPutIt) {
  struct Case {
    ChartOptions options;
    ChartPoint point;
    XY expected;
  };
  const Case cases[] = {
      {{ChartStandard::Survey2023, true, true}, {Sex::Boy, 92, 13}, {300, 360}},
      {{ChartStandard::Survey2023, true, true}, {Sex::Girl, 92, 13}, {900, 360}},
      {{ChartStandard::Survey2000, false, true}, {Sex::Girl, 92, 13}, {300, 360}},
      {{ChartStandard::Table1997, true, true}, {Sex::Boy, 70, 35}, {80, 96}},
      {{ChartStandard::Table1997, true, true}, {Sex::Girl, 120, 5}, {1180, 456}},
      {{ChartStandard::Survey2023, true, false}, {Sex::Boy, 100.25, 17.125}, {382.5, 310.5}},
      {{ChartStandard::Survey2023, true, true}, {Sex::Girl, 117.03, 21.37}, {1150.3, 259.56}},
  };
  for (const Case& c : cases) {
    // The span views the one point in the case without copying it.
    const std::string svg = svg_chart(c.options, std::span(&c.point, 1));
    // The circles are taken from the whole document, so this also shows that the legend and the
    // axes add none.
    const auto drawn = circles(svg);
    ASSERT_EQ(drawn.size(), 1u);
    // The document has two decimals, so a drawn coordinate may be off by half of the last one,
    // 0.005. chart_position() is compared unrounded below and gets a much tighter tolerance.
    EXPECT_NEAR(drawn[0].x, c.expected.x, 0.005) << c.point.height << " " << c.point.weight;
    EXPECT_NEAR(drawn[0].y, c.expected.y, 0.005) << c.point.height << " " << c.point.weight;
    const auto at = chart_position(c.options, c.point.sex, c.point.height, c.point.weight);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, c.expected.x, 1e-9);
    EXPECT_NEAR(at->y, c.expected.y, 1e-9);
    // The ends of both axes count as inside: the cases at 70 cm, 35 kg and at 120 cm, 5 kg lie in
    // the corners of the panel and still aren't edge points.
    EXPECT_FALSE(at->on_edge);
    const std::string panel = c.point.sex == Sex::Boy ? boys_panel(svg) : girls_panel(svg);
    EXPECT_EQ(circles(between(panel, "<g class=\"points\"", "</g>")).size(), 1u);
  }
}

TEST(SvgChart, PointsOffTheWeightAxisGoHollowToTheEdgeAndOthersAreNotDrawn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A finite weight off the axis is moved to its nearer end if the height is in range: 40 and 3 kg
  // for the boys, 4.99 kg for the girls. A height outside 70 to 120 cm, or a value that is NaN or
  // infinite, leaves the point out. That makes 3 on the edge, 1 inside and 6 not drawn.
  const std::vector<ChartPoint> points = {
      {Sex::Boy, 90, 40},    {Sex::Boy, 90, 3},     {Sex::Boy, 69.9, 10}, {Sex::Boy, 120.1, 20},
      {Sex::Girl, nan, 12},  {Sex::Girl, 100, inf}, {Sex::Girl, 100, 16}, {Sex::Girl, 70, 4.99},
      {Sex::Girl, 100, nan}, {Sex::Girl, -inf, 16},
  };
  const ChartOptions options{ChartStandard::Survey2023, true, true};
  const std::string svg = svg_chart(options, points);
  const std::string boys = boys_panel(svg);
  const std::string girls = girls_panel(svg);
  // The opening quote in the marker keeps it from matching the edge-points group.
  EXPECT_TRUE(circles(between(boys, "<g class=\"points\"", "</g>")).empty());
  const auto boys_edge = circles(between(boys, "<g class=\"edge-points\"", "</g>"));
  ASSERT_EQ(boys_edge.size(), 2u);
  EXPECT_NEAR(boys_edge[0].x, 280, 0.005);
  EXPECT_NEAR(boys_edge[0].y, 96, 0.005);
  EXPECT_NEAR(boys_edge[1].y, 456, 0.005);
  const auto girls_inside = circles(between(girls, "<g class=\"points\"", "</g>"));
  ASSERT_EQ(girls_inside.size(), 1u);
  EXPECT_NEAR(girls_inside[0].x, 980, 0.005);
  EXPECT_NEAR(girls_inside[0].y, 324, 0.005);
  const auto girls_edge = circles(between(girls, "<g class=\"edge-points\"", "</g>"));
  ASSERT_EQ(girls_edge.size(), 1u);
  EXPECT_NEAR(girls_edge[0].x, 680, 0.005);
  EXPECT_NEAR(girls_edge[0].y, 456, 0.005);
  // The count for a sex takes in its edge points: both boys are on the edge, while the girls have
  // one inside and one on the edge.
  EXPECT_NE(svg.find("</tspan> 男の子 2 人"), std::string::npos);
  EXPECT_NE(svg.find("</tspan> 女の子 2 人"), std::string::npos);
  EXPECT_NE(svg.find("軸の端に: 3 人"), std::string::npos);
  EXPECT_NE(svg.find("描いていない: 6 人"), std::string::npos);
  // The position comes back already moved to the edge, with the flag set. Exact comparison works
  // because 80 + 10·20 and 96 are whole numbers.
  EXPECT_EQ(chart_position(options, Sex::Boy, 90, 40), (ChartPlacement{280, 96, true}));
  for (const ChartPoint& p : {points[2], points[3], points[4], points[5], points[8], points[9]}) {
    EXPECT_FALSE(chart_position(options, p.sex, p.height, p.weight).has_value());
  }
  // A sex whose panel is not asked for is neither drawn nor counted.
  const std::string boys_only = svg_chart({ChartStandard::Survey2023, true, false}, points);
  // The same ten points now give the two boys on the edge, and the count of those not drawn falls
  // from 6 to 2 because the four girls left out before no longer count.
  EXPECT_EQ(circles(boys_only).size(), 2u);
  EXPECT_NE(boys_only.find("描いていない: 2 人"), std::string::npos);
  EXPECT_EQ(boys_only.find("女の子 "), std::string::npos);
  // This point lies inside both axes and was drawn above; the missing panel alone makes the result
  // empty.
  EXPECT_FALSE(chart_position({ChartStandard::Survey2023, true, false}, Sex::Girl, 100, 16));
}

TEST(SvgChart, ManyPointsAreOneSmallCircleEach) {
  std::vector<ChartPoint> points;
  // Heights run from 70.00 to 120.00 cm and weights from 6.00 to 34.00 kg, so no point is left out
  // or moved to the edge and the number of circles must equal the number of points. The two cycles
  // differ in length, which spreads the points over the panels.
  for (int i = 0; i < 100'000; ++i) {
    points.push_back(
        {i % 2 == 0 ? Sex::Boy : Sex::Girl, 70.0 + (i % 5001) * 0.01, 6.0 + (i % 2801) * 0.01});
  }
  const std::string empty = svg_chart({}, {});
  const std::string ten_thousand = svg_chart({}, std::span(points).first(10'000));
  const std::string all = svg_chart({}, points);
  EXPECT_EQ(count(all, "<circle "), 100'000u);
  // `<circle cx="1180.00" cy="456.00" r="4"/>` and a line end: at most 41 bytes a point.
  EXPECT_LE(all.size() - empty.size(), 41u * 100'000 + 64);
  // The empty chart is subtracted so that the limit applies to what the points add. The 64 bytes
  // leave room for text that changes with the points without being repeated for them, such as the
  // counts.
  EXPECT_LE(ten_thousand.size() - empty.size(), 41u * 10'000 + 64);
}

TEST(SvgChart, IsTheSameBytesEachTimeWithTwoDecimalsInEveryCoordinate) {
  const std::vector<ChartPoint> points = {{Sex::Boy, 88.88, 12.345}, {Sex::Girl, 101.005, 15.5}};
  for (const ChartStandard standard : kStandards) {
    const std::string svg = svg_chart({standard, true, true}, points);
    EXPECT_EQ(svg, svg_chart({standard, true, true}, points));
    // The space before the name makes it a whole attribute name. Sizes such as r and width are not
    // coordinates and may be written without decimals.
    static const std::regex number_attribute(R"re( (cx|cy|x1|y1|x2|y2)="([^"]*)")re");
    // regex_match must cover the whole value, so a third decimal, a missing one or a minus sign
    // fails. The boy's x, 80 + 10·18.88 = 268.8, has to be written 268.80.
    static const std::regex two_decimals(R"(\d+\.\d\d)");
    std::size_t checked = 0;
    for (std::sregex_iterator i(svg.begin(), svg.end(), number_attribute), end; i != end; ++i) {
      EXPECT_TRUE(std::regex_match((*i)[2].str(), two_decimals)) << (*i)[0];
      ++checked;
    }
    // Without this, a pattern that no longer matched the markup would let the loop pass with
    // nothing checked.
    EXPECT_GT(checked, 20u);
    static const std::regex points_attribute(R"re(points="([^"]*)")re");
    // A space comes before each vertex, the first included; the searches for " x,y " in the band
    // tests depend on it.
    static const std::regex vertices(R"(( \d+\.\d\d,\d+\.\d\d)+)");
    for (std::sregex_iterator i(svg.begin(), svg.end(), points_attribute), end; i != end; ++i) {
      EXPECT_TRUE(std::regex_match((*i)[1].str(), vertices)) << (*i)[1].str().substr(0, 80);
    }
  }
}

TEST(SvgChart, FetchesNothingAndNamesOnlyGenericFonts) {
  for (const ChartStandard standard : kStandards) {
    const std::string svg = svg_chart({standard, true, true}, {});
    // Counting "http" also catches "https", so a second address of either kind fails here.
    EXPECT_EQ(count(svg, "http"), 1u);  // the namespace's name
    EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    for (const char* external : {"<script", "href", "url(", "@import", "<image", "<style"}) {
      EXPECT_EQ(svg.find(external), std::string::npos) << external;
    }
    // The quote right after sans-serif shows that the font list ends with the generic family.
    EXPECT_NE(svg.find(",sans-serif\">"), std::string::npos);
  }
}

// Returns the CIELAB colour of an sRGB "#RRGGBB" seen through a 3×3 matrix in linear RGB.
std::array<double, 3> seen_lab(std::string_view hex,
                               const std::array<std::array<double, 3>, 3>& m) {
  std::array<double, 3> linear{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Channel i has its two hex digits at 1 + 2·i, after the "#": positions 1, 3 and 5.
    const double v = std::stoi(std::string(hex.substr(1 + 2 * i, 2)), nullptr, 16) / 255.0;
    // This undoes the sRGB transfer curve, since the matrices and the sums for X, Y and Z hold for
    // linear light.
    linear[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  std::array<double, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double v = m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2];
    // A matrix can lead out of the range 0 to 1. Pure green through the first one gives 1.052583
    // in red and −0.048116 in blue, which become 1 and 0, as a screen could show them.
    rgb[i] = v < 0 ? 0 : v > 1 ? 1 : v;
  }
  // X and Z are divided by those of the D65 white, whose Y is 1, so white comes out close to L
  // 100, a 0, b 0.
  const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
  const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
  // Near black the cube root is too steep, so CIELAB uses a straight line there; the two branches
  // meet at about 0.2069.
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

TEST(SvgChart, TheClassColoursStayApartForColourBlindReaders) {
  // Full protanopia, deuteranopia and tritanopia (Machado, Oliveira and
  // Fernandes 2009), and normal sight: every two class fills at least 10
  // apart in CIELAB.
  using Matrix = std::array<std::array<double, 3>, 3>;
  // The rows of each matrix add up to 1 within rounding, so greys stay grey; that is a quick check
  // after editing a number. The last one, the identity, stands for normal sight.
  const Matrix sights[] = {
      {{{0.152286, 1.052583, -0.204868},
        {0.114503, 0.786281, 0.099216},
        {-0.003882, -0.048116, 1.051998}}},
      {{{0.367322, 0.860646, -0.227968},
        {0.280085, 0.672501, 0.047413},
        {-0.011820, 0.042940, 0.968881}}},
      {{{1.255528, -0.076749, -0.178779},
        {-0.078411, 0.930809, 0.147602},
        {0.004733, 0.691367, 0.303900}}},
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
  };
  for (const Matrix& sight : sights) {
    for (int a = 0; a < 6; ++a) {
      // Starting at a + 1 takes each of the 15 pairs once and never compares a colour with itself,
      // which would give 0.
      for (int b = a + 1; b < 6; ++b) {
        const auto la = seen_lab(chart_class_colour(static_cast<Category>(a)), sight);
        const auto lb = seen_lab(chart_class_colour(static_cast<Category>(b)), sight);
        // The distance is the straight line between the two colours in L, a and b.
        const double distance = std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
        EXPECT_GE(distance, 10.0) << a << " and " << b;
      }
    }
  }
}

TEST(SvgChart, TheReadmePictureIsTheSampleChartOfToday) {
  // Made again by the target chart-picture (tests/chart/CMakeLists.txt).
  std::ifstream in(std::string(YOJI_SOURCE_DIR) + "/docs/chart-2023.svg", std::ios::binary);
  // The extra parentheses keep this from being read as the declaration of a function. A file that
  // can't be opened gives an empty string, so the comparison fails.
  const std::string committed((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  // The comparison is byte for byte, so a change to the drawing or to the sample children needs
  // the picture made again.
  EXPECT_EQ(committed, svg_chart({ChartStandard::Survey2023, true, true}, chart_sample::kChildren));
}

}  // namespace
}  // namespace yoji
