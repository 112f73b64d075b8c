// SPDX-License-Identifier: MIT
// The children's marks on a chart's panels: a circle per child, or, for a
// chart of many children, the dots of one path per panel and kind, so that
// a page draws one element where it would draw thousands.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chart/svg_chart.hpp"

namespace yoji {

// Appends value with two decimals, correctly rounded; assumes |value| < 2^40.
void append_fixed(std::string& out, double value);

class ChartMarks {
 public:
  // Circles when merge_within is 0, else dots, one per square of that many
  // units on a chart of width and height units (a point beyond in the last square).
  ChartMarks(double merge_within, double width, double height);

  // Adds the mark of a child placed at in panel p (0 or 1), unless a dot is there.
  void add(std::size_t p, const ChartPlacement& at);
  // Returns the bytes of the marks so far.
  std::size_t size() const;
  // Appends panel p's groups of marks, filled then hollow, in colour.
  void append_groups(std::string& out, std::size_t p, std::string_view colour) const;

 private:
  double merge_within_;
  std::array<std::string, 2> inside_;  // by panel
  std::array<std::string, 2> edge_;
  std::size_t columns_ = 0;            // squares across, with dots
  std::size_t rows_ = 0;               // squares down
  std::vector<unsigned char> marked_;  // by square, filled then hollow: a dot is there
};

}  // namespace yoji
