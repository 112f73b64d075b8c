// SPDX-License-Identifier: MIT
// The chart of a standard, as the mother-and-child handbook draws it: per
// sex a panel of height 70–120 cm across and weight up the side, the six
// class bands of the standard, and the children's points; written as one
// standalone SVG document in UTF-8, with nothing external.
//
// The axes, in SVG user units (one unit a pixel at scale 1): the panels sit
// side by side, boys first, the p-th drawn panel's plot area spanning
// x = 80 + 600·p .. 580 + 600·p and y = 96 .. 456. A child of height H cm
// and weight W kg is drawn at
//   x = 80 + 600·p + 10·(H − 70),  y = 96 + 12·(35 − W),
// that is 10 units per centimetre from 70 cm and 12 units per kilogram down
// from 35 kg. Weights outside 5–35 kg are drawn on the nearer edge, hollow;
// heights outside 70–120 cm and values that are not finite are not drawn,
// and the chart's note counts them. Every coordinate has two decimals.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "chart/chart_texts.hpp"
#include "judgement/entry_record.hpp"

namespace yoji {

struct ChartPoint {
  Sex sex;
  double height;  // centimetres
  double weight;  // kilograms
};

struct ChartOptions {
  ChartStandard standard = ChartStandard::Survey2023;
  bool boys_panel = true;   // draw the boys' panel
  bool girls_panel = true;  // draw the girls' panel
  // When above 0, for a chart of many children: the points of a panel and
  // kind (filled or hollow) are dots of one path, drawn as the circles look,
  // and those whose centres lie in the same square of this many units
  // (squares from 0, 0) are one dot, the first of them; the note still
  // counts every child.
  double merge_within = 0;
};

// The axes of every panel.
inline constexpr double kChartMinimumHeight = 70.0;
inline constexpr double kChartMaximumHeight = 120.0;
inline constexpr double kChartMinimumWeight = 5.0;
inline constexpr double kChartMaximumWeight = 35.0;

// Where a point is drawn: its centre, and whether its weight was put on an edge.
struct ChartPlacement {
  double x;
  double y;
  bool on_edge;
  friend constexpr bool operator==(const ChartPlacement&, const ChartPlacement&) = default;
};

// Returns where svg_chart draws a child; nullopt when it does not (the sex's
// panel not asked for, a height outside 70–120 cm, a value not finite).
std::optional<ChartPlacement> chart_position(const ChartOptions& options, Sex sex, double height,
                                             double weight);

// Returns a complete standalone SVG document in UTF-8: one panel per sex
// asked for, the six class bands of the standard, each point in its sex's
// panel; its size is linear in the number of points.
std::string svg_chart(const ChartOptions& options, std::span<const ChartPoint> points);

}  // namespace yoji
