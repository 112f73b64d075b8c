// SPDX-License-Identifier: MIT
#include "chart/svg_chart.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "chart/chart_marks.hpp"
#include "judgement/standard_weight_tables.hpp"
#include "judgement/standards.hpp"

namespace yoji {

namespace {

// The layout, in SVG user units (see svg_chart.hpp).
constexpr int kPanelWidth = 600;
constexpr int kPlotLeft = 80;
// The y values written as literals in append_panel_frame follow from this top and kPlotHeight, so
// change them together: 276, the middle of the weight axis, is 96 + 360 / 2.
constexpr int kPlotTop = 96;
constexpr int kPlotWidth = 500;
constexpr int kPlotHeight = 360;
// The scales fix the plot's size: 10 units × (120 − 70) cm = 500 across and 12 units × (35 − 5) kg
// = 360 down. x_of and y_of use the scales while the frame uses kPlotWidth and kPlotHeight, so a
// changed scale or axis limit needs both.
constexpr double kUnitsPerCentimetre = 10.0;
constexpr double kUnitsPerKilogram = 12.0;
constexpr int kLegendTop = 520;
constexpr int kLegendItemWidth = 180;
constexpr int kLegendRowHeight = 38;
constexpr double kSampleStep = 0.5;  // centimetres between a survey's samples

// The names are in single quotes because the list is written inside a double-quoted attribute.
constexpr std::string_view kFontFamily =
    "'Hiragino Sans','Hiragino Kaku Gothic ProN','Yu Gothic','Meiryo','Noto Sans CJK JP',"
    "'IPAexGothic','IPAPGothic','IPAGothic',sans-serif";

struct HeightWeight {
  double height;
  double weight;
};

// Returns the panel index of a sex among the panels asked for; nullopt when not drawn.
std::optional<int> panel_index(const ChartOptions& options, Sex sex) {
  if (sex == Sex::Boy) return options.boys_panel ? std::optional<int>(0) : std::nullopt;
  if (!options.girls_panel) return std::nullopt;
  // Girls take index 1 only beside the boys; alone they move to 0, so a chart of one sex starts at
  // the left.
  return options.boys_panel ? 1 : 0;
}

double clamp_weight(double weight) {
  // NaN fails both comparisons and passes through unchanged; chart_position rejects it before y_of
  // is reached.
  return weight < kChartMinimumWeight   ? kChartMinimumWeight
         : weight > kChartMaximumWeight ? kChartMaximumWeight
                                        : weight;
}

// Returns the x of a height in panel p.
double x_of(int panel, double height) {
  return kPlotLeft + kPanelWidth * panel + kUnitsPerCentimetre * (height - kChartMinimumHeight);
}

// Returns the y of a weight, clamped to the axis.
double y_of(double weight) {
  // SVG's y grows downward, hence the subtraction from the maximum: 35 kg gives 96, 20 kg gives
  // 276, 5 kg gives 456, and 40 kg is clamped to 96.
  return kPlotTop + kUnitsPerKilogram * (kChartMaximumWeight - clamp_weight(weight));
}

// Appends " x,y" of a height and weight in panel p.
void append_vertex(std::string& out, int panel, HeightWeight v) {
  // The space separates this vertex from the one before; the leading one it leaves in a points
  // attribute is harmless there.
  out += ' ';
  append_fixed(out, x_of(panel, v.height));
  out += ',';
  append_fixed(out, y_of(v.weight));
}

const SurveyStandard& survey_of(ChartStandard standard) {
  // Anything but Survey2000 gets the 2023 survey, so callers must have dealt with Table1997 first,
  // as border_vertices does.
  return standard == ChartStandard::Survey2000 ? kSurvey2000 : kSurvey2023;
}

// The factors of a standard weight at the borders between classes, heaviest
// first, and last the standard weight itself (the dashed 0 % line).
constexpr std::array<double, 7> kBorderFactors = {1.3, 1.2, 1.15, 0.85, 0.8, 0.6, 1.0};
// The index of the 0 % line in kBorderFactors, in row_threshold and in kBorderLabels; the three
// must keep the same order.
constexpr std::size_t kStandardLine = 6;

// Returns the number of borders a standard draws: five, and -40 % for the 1997 table.
std::size_t border_count(ChartStandard standard) {
  return standard == ChartStandard::Table1997 ? 6 : 5;
}

// Returns the heights the 1997 steps change at, ascending: 70.0, 72.5 .. 117.5.
std::vector<double> step_heights(Sex sex) {
  std::vector<double> heights;
  const StandardWeightTable& table = standard_weight_table(sex);
  // The table runs from the tallest row to the shortest, so it is read backwards. Testing i before
  // decrementing it ends the loop at 0 without the unsigned index wrapping.
  for (std::size_t i = table.size(); i-- > 0;) heights.push_back(table[i].height);
  return heights;
}

// Returns the last height a standard's bands reach: 117.5 cm for the table.
double bands_end(ChartStandard standard) {
  return standard == ChartStandard::Table1997 ? kTableMaximumHeight : kChartMaximumHeight;
}

// Returns the weight of row i's threshold at border b (0 is +30 %, 5 is -40 %,
// 6 the row's standard weight).
double row_threshold(Sex sex, std::size_t row, std::size_t border) {
  // The table's limits are read from its rows, not computed with kBorderFactors, which serve the
  // surveys alone. The threshold tables share the row index of standard_weight_table.
  if (border == kStandardLine) return standard_weight_table(sex)[row].weight;
  const Thresholds& t = (sex == Sex::Boy ? kBoysThresholds : kGirlsThresholds)[row];
  const std::array<double, 6> all = {t.limit_plus30,  t.limit_plus20,  t.limit_plus15,
                                     t.limit_minus15, t.limit_minus20, t.limit_minus40};
  return all[border];
}

// Returns a border's vertices by ascending height: for the table, steps, row
// i's threshold from row i's height to the next higher row's; for a survey,
// S(H)·factor every 0.5 cm.
std::vector<HeightWeight> border_vertices(ChartStandard standard, Sex sex, std::size_t border) {
  std::vector<HeightWeight> vertices;
  if (standard == ChartStandard::Table1997) {
    const std::vector<double> heights = step_heights(sex);
    // Two vertices per step at one weight, and the next step starting at the same height, make a
    // staircase: (70, w0), (72.5, w0), (72.5, w1), (75, w1). The loop stops one short because the
    // last height only closes the step before it.
    for (std::size_t j = 0; j + 1 < heights.size(); ++j) {
      // Heights ascend while rows descend, so step j belongs to row size − 1 − j.
      const double w = row_threshold(sex, heights.size() - 1 - j, border);
      vertices.push_back({heights[j], w});
      vertices.push_back({heights[j + 1], w});
    }
    return vertices;
  }
  // (120 − 70) / 0.5 = 100 intervals; the inclusive loop below gives 101 vertices, so both ends of
  // the axis are reached.
  const int samples = static_cast<int>((kChartMaximumHeight - kChartMinimumHeight) / kSampleStep);
  for (int i = 0; i <= samples; ++i) {
    // Computed from i rather than summed up, so no rounding builds up along the curve.
    const double h = kChartMinimumHeight + kSampleStep * i;
    // The dereference relies on survey_standard_weight giving a value at every sampled height from
    // 70 to 120 cm.
    vertices.push_back(
        {h, *survey_standard_weight(survey_of(standard), sex, h) * kBorderFactors[border]});
  }
  return vertices;
}

// Returns a straight edge of the plot at weight from 70 cm to the bands' end.
std::vector<HeightWeight> edge_vertices(ChartStandard standard, double weight) {
  return {{kChartMinimumHeight, weight}, {bands_end(standard), weight}};
}

// Returns the border under class c, or the axis under the lowest class of a survey.
std::vector<HeightWeight> lower_of(ChartStandard standard, Sex sex, std::size_t c) {
  // For class 5 the table still has a border, −40 %, and the area under it stays white; a survey
  // has only borders 0 to 4, so its lowest band runs down to the 5 kg axis.
  if (c < border_count(standard)) return border_vertices(standard, sex, c);
  return edge_vertices(standard, kChartMinimumWeight);
}

// Appends a panel's six bands, their borders, the grid, the axes and labels.
void append_panel_frame(std::string& out, const ChartOptions& options, Sex sex, int p) {
  const ChartStandard standard = options.standard;
  const double left = x_of(p, kChartMinimumHeight);
  const double right = x_of(p, kChartMaximumHeight);
  // The plot area's top and height, as attributes.
  const std::string plot_box =
      std::to_string(kPlotTop) + "\" height=\"" + std::to_string(kPlotHeight) + "\"";
  // This group is left open on purpose: svg_chart appends the panel's marks and then closes it, so
  // the points lie over the bands and inside the panel.
  out += "<g class=\"panel ";
  out += sex == Sex::Boy ? "boys\">\n" : "girls\">\n";
  out += "<text class=\"panel-title\" x=\"";
  append_fixed(out, (left + right) / 2);
  out += "\" y=\"84\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">";
  out += sex == Sex::Boy ? "男の子" : "女の子";
  out += "</text>\n";
  for (std::size_t c = 0; c < 6; ++c) {
    // Class c lies between border c − 1 above and border c below: class 2 between +20 % and +15 %.
    // Class 0 has no border above it and takes the top edge of the plot.
    const auto upper = c == 0 ? edge_vertices(standard, kChartMaximumWeight)
                              : border_vertices(standard, sex, c - 1);
    const auto lower = lower_of(standard, sex, c);
    out += "<polygon class=\"band c";
    // A single digit, which holds only while there are at most ten classes.
    out += static_cast<char>('0' + c);
    out += "\" fill=\"";
    out += chart_class_colour(static_cast<Category>(c));
    out += "\" points=\"";
    for (const HeightWeight& v : upper) append_vertex(out, p, v);
    // The lower line is walked from right to left, so that the outline goes round the band; in
    // ascending order it would cross itself.
    for (auto v = lower.rbegin(); v != lower.rend(); ++v) append_vertex(out, p, *v);
    out += "\"/>\n";
  }
  // The table's steps end at 117.5 cm, so the last 2.5 cm of the axis, 25 units wide from x = 555
  // in panel 0, are greyed.
  if (standard == ChartStandard::Table1997) {
    out += "<rect class=\"outside\" x=\"";
    append_fixed(out, x_of(p, kTableMaximumHeight));
    // plot_box starts with the value of y and ends with height's closing quote, so the caller must
    // open the y attribute first.
    out += "\" y=\"" + plot_box + " width=\"25\" fill=\"#EEEEEE\"/>\n<text x=\"";
    append_fixed(out, x_of(p, (kTableMaximumHeight + kChartMaximumHeight) / 2));
    out += "\" y=\"110\" text-anchor=\"middle\" font-size=\"10\" fill=\"#555\">表外</text>\n";
  }
  out += "<g fill=\"none\" stroke=\"#000\" stroke-opacity=\"0.18\" stroke-width=\"1\">\n";
  // Only the inner lines, 80 to 110 cm here and 10 to 30 kg below; the plot's outer edges are
  // drawn by the frame rectangle.
  for (int h = 80; h < 120; h += 10) {
    out += "<line x1=\"";
    append_fixed(out, x_of(p, h));
    out += "\" y1=\"";
    append_fixed(out, kPlotTop);
    out += "\" x2=\"";
    append_fixed(out, x_of(p, h));
    out += "\" y2=\"";
    append_fixed(out, kPlotTop + kPlotHeight);
    out += "\"/>\n";
  }
  for (int w = 10; w < 35; w += 5) {
    out += "<line x1=\"";
    append_fixed(out, left);
    out += "\" y1=\"";
    append_fixed(out, y_of(w));
    out += "\" x2=\"";
    append_fixed(out, right);
    out += "\" y2=\"";
    append_fixed(out, y_of(w));
    out += "\"/>\n";
  }
  out += "</g>\n<g class=\"borders\" fill=\"none\" stroke=\"#4D4D4D\" stroke-width=\"0.8\">\n";
  for (std::size_t b = 0; b < border_count(standard); ++b) {
    out += "<polyline points=\"";
    for (const HeightWeight& v : border_vertices(standard, sex, b)) append_vertex(out, p, v);
    out += "\"/>\n";
  }
  // Written inside the borders group, so it inherits that group's stroke and differs only in its
  // dashes.
  out += "<polyline class=\"standard\" stroke-dasharray=\"4 3\" points=\"";
  for (const HeightWeight& v : border_vertices(standard, sex, kStandardLine)) {
    append_vertex(out, p, v);
  }
  out += "\"/>\n</g>\n<g font-size=\"10\" fill=\"#333\">\n";
  static constexpr std::array<std::string_view, 7> kBorderLabels = {"+30%", "+20%", "+15%", "−15%",
                                                                    "−20%", "−40%", "0%"};
  for (std::size_t b = 0; b < kBorderLabels.size(); ++b) {
    // Skips −40 % for a survey, yet lets the 0 % line through although its index is past the
    // border count.
    if (b >= border_count(standard) && b != kStandardLine) continue;
    out += "<text x=\"";
    append_fixed(out, right + 4);
    out += "\" y=\"";
    // Each label stands beside its border's last vertex; 3.5 units lower, the baseline centres the
    // 10-unit text on the line. For the table that vertex is at 117.5 cm, but the label still goes
    // right of the plot.
    append_fixed(out, y_of(border_vertices(standard, sex, b).back().weight) + 3.5);
    out += "\">";
    out += kBorderLabels[b];
    out += "</text>\n";
  }
  out += "</g>\n<rect x=\"";
  append_fixed(out, left);
  out += "\" y=\"" + plot_box + " width=\"" + std::to_string(kPlotWidth) +
         "\" fill=\"none\" stroke=\"#333\"/>\n";
  out += "<g font-size=\"12\" fill=\"#222\" text-anchor=\"middle\">\n";
  for (int h = 70; h <= 120; h += 10) {
    out += "<text x=\"";
    append_fixed(out, x_of(p, h));
    out += "\" y=\"474\">" + std::to_string(h) + "</text>\n";
  }
  out += "</g>\n<g font-size=\"12\" fill=\"#222\" text-anchor=\"end\">\n";
  for (int w = 5; w <= 35; w += 5) {
    out += "<text x=\"";
    append_fixed(out, left - 6);
    out += "\" y=\"";
    append_fixed(out, y_of(w) + 4);
    out += "\">" + std::to_string(w) + "</text>\n";
  }
  out += "</g>\n<text x=\"";
  append_fixed(out, (left + right) / 2);
  out += "\" y=\"498\" text-anchor=\"middle\" font-size=\"13\">身長 (cm)</text>\n";
  // Used for both the position and the centre of rotation, so the text turns in place: 44 in panel
  // 0, 644 in panel 1.
  const std::string axis_x = std::to_string(kPanelWidth * p + 44);
  out += "<text x=\"" + axis_x + "\" y=\"276\" transform=\"rotate(-90 " + axis_x +
         " 276)\" text-anchor=\"middle\" font-size=\"13\">体重 (kg)</text>\n";
}

// The legend's range of each class, by standard: the table's, then the surveys'.
constexpr std::array<std::string_view, 6> kTableRanges = {"+30 % 以上",
                                                          "+20 % 以上 +30 % 未満",
                                                          "+15 % 以上 +20 % 未満",
                                                          "−15 % 以上 +15 % 未満",
                                                          "−20 % 以上 −15 % 未満",
                                                          "−40 % 以上 −20 % 未満"};
// The surveys put a lower border into the lighter class: exactly −15 % counts as やせ here but as 標準
// in the table's ranges.
constexpr std::array<std::string_view, 6> kSurveyRanges = {
    "+30 % 以上",          "+20 % 以上 +30 % 未満", "+15 % 以上 +20 % 未満",
    "−15 % 超 +15 % 未満", "−20 % 超 −15 % 以下",   "−20 % 以下"};

// Appends the legend of the six classes from y = top, per_row items a row.
void append_legend(std::string& out, ChartStandard standard, int per_row) {
  out += "<g class=\"legend\">\n";
  for (std::size_t c = 0; c < 6; ++c) {
    // Fills row by row: with three a row, class 4 falls in column 1 of row 1, at x = 220 and y =
    // 558. per_row must be above 0.
    const int column = static_cast<int>(c) % per_row;
    const int row = static_cast<int>(c) / per_row;
    const std::string x = std::to_string(40 + kLegendItemWidth * column);
    const std::string text_x = std::to_string(40 + kLegendItemWidth * column + 30);
    const int y = kLegendTop + kLegendRowHeight * row;
    const auto category = static_cast<Category>(c);
    out += "<rect x=\"" + x + "\" y=\"" + std::to_string(y) + "\" width=\"22\" height=\"16\"";
    out += " fill=\"";
    out += chart_class_colour(category);
    out += "\" stroke=\"#4D4D4D\" stroke-width=\"0.8\"/>\n<text x=\"" + text_x + "\" y=\"" +
           std::to_string(y + 13) + "\" font-size=\"14\">";
    out += chart_class_name(standard, category);
    out += "</text>\n<text x=\"" + text_x + "\" y=\"" + std::to_string(y + 29) +
           "\" font-size=\"11\" fill=\"#444\">";
    out += (standard == ChartStandard::Table1997 ? kTableRanges : kSurveyRanges)[c];
    out += "</text>\n";
  }
  out += "</g>\n";
}

}  // namespace

std::optional<ChartPlacement> chart_position(const ChartOptions& options, Sex sex, double height,
                                             double weight) {
  const auto p = panel_index(options, sex);
  if (!p || !std::isfinite(height) || !std::isfinite(weight)) return std::nullopt;
  // Both limits are included, so 70 and 120 cm are drawn, on the plot's side edges.
  if (!(height >= kChartMinimumHeight && height <= kChartMaximumHeight)) return std::nullopt;
  // Tests the weight as given, since y_of clamps it and the excess can't be seen afterwards.
  // Exactly 5 or 35 kg is not on_edge; 40 kg is, at y = 96.
  const bool on_edge = weight < kChartMinimumWeight || weight > kChartMaximumWeight;
  return ChartPlacement{x_of(*p, height), y_of(weight), on_edge};
}

std::string svg_chart(const ChartOptions& options, std::span<const ChartPoint> points) {
  const int panels = (options.boys_panel ? 1 : 0) + (options.girls_panel ? 1 : 0);
  // With no panel asked for, the width of one is kept, so per_row below stays above 0 and the
  // legend still fits.
  const int width = kPanelWidth * (panels == 0 ? 1 : panels) + 40;
  // Two panels give a width of 1240 and six items a row; one gives 640 and three.
  const int per_row = (width - 80) / kLegendItemWidth;
  // Division rounded up: (6 + 3 − 1) / 3 = 2 rows for one panel, and 1 row for two. The note and
  // the total height follow from it: 610 and 634, or 572 and 596.
  const int legend_rows = (6 + per_row - 1) / per_row;
  const int note_y = kLegendTop + kLegendRowHeight * legend_rows + 14;
  const int height = note_y + 24;
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);

  // The points first, into one group per panel and kind: linear in points.
  ChartMarks marks(options.merge_within, width, height);
  std::array<std::size_t, 2> drawn{};  // by sex
  std::size_t on_edge = 0;
  std::size_t skipped = 0;
  for (const ChartPoint& point : points) {
    const auto p = panel_index(options, point.sex);
    // A child of a sex without a panel is in no count; skipped covers only those whose panel is
    // drawn.
    if (!p) continue;
    const auto at = chart_position(options, point.sex, point.height, point.weight);
    if (!at) {
      ++skipped;
      continue;
    }
    // Indexed by sex, not by panel: on a girls-only chart the marks go to panel 0 but the count to
    // drawn[1]. Counting before marks.add keeps children merged into one dot in the note.
    ++drawn[point.sex == Sex::Boy ? 0 : 1];
    if (at->on_edge) ++on_edge;
    marks.add(static_cast<std::size_t>(*p), *at);
  }

  std::string out;
  // The marks usually dominate the length of a large chart; 8192 is a starting allowance for the
  // rest, and the string grows if that is too little.
  out.reserve(8192 + marks.size());
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"";
  out += kFontFamily;
  out += "\">\n<title>";
  out += chart_title(options.standard);
  out += "</title>\n<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#FFFFFF\"/>\n";
  out += "<text class=\"title\" x=\"" + std::to_string(width / 2) +
         "\" y=\"32\" text-anchor=\"middle\" font-size=\"20\" font-weight=\"bold\">";
  out += chart_title(options.standard);
  out += "</text>\n<text x=\"" + std::to_string(width / 2) +
         "\" y=\"54\" text-anchor=\"middle\" font-size=\"12\" fill=\"#444\">"
         "肥満度 = (体重 − 標準体重) ÷ 標準体重 × 100 %</text>\n";
  // Counts drawn panels in the order boys, girls, and so must agree with panel_index, by which the
  // marks were filed above.
  int p = 0;
  for (const Sex sex : {Sex::Boy, Sex::Girl}) {
    if (!panel_index(options, sex)) continue;
    append_panel_frame(out, options, sex, p);
    marks.append_groups(out, static_cast<std::size_t>(p), chart_point_colour(sex));
    // Closes the panel group that append_panel_frame opened.
    out += "</g>\n";
    ++p;
  }
  append_legend(out, options.standard, per_row);
  out += "<text class=\"note\" x=\"40\" y=\"" + std::to_string(note_y) + "\" font-size=\"12\">";
  for (const Sex sex : {Sex::Boy, Sex::Girl}) {
    if (!panel_index(options, sex)) continue;
    out += "<tspan fill=\"";
    out += chart_point_colour(sex);
    out += sex == Sex::Boy ? "\">●</tspan> 男の子 " : "\">●</tspan> 女の子 ";
    out += std::to_string(drawn[sex == Sex::Boy ? 0 : 1]) + " 人　";
  }
  // One total for both sexes; these children are also in the counts per sex before it.
  if (on_edge > 0) out += "○ 体重が 5–35 kg の外で軸の端に: " + std::to_string(on_edge) + " 人";
  if (skipped > 0) {
    out += "　身長が 70–120 cm の外などで描いていない: " + std::to_string(skipped) + " 人";
  }
  // Explains the white area under the −40 % border, which exists only for the table.
  if (options.standard == ChartStandard::Table1997) out += "　白: −40 % 未満 (判定できません)";
  out += "</text>\n</svg>\n";
  return out;
}

}  // namespace yoji
