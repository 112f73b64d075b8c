// SPDX-License-Identifier: MIT
#include "chart/chart_marks.hpp"

#include <algorithm>
#include <cmath>

#include "judgement/standards.hpp"

namespace yoji {

void append_fixed(std::string& out, double value) {
  const long long hundredths = round_scaled(value, 2);
  if (hundredths < 0) out += '-';
  const long long magnitude = hundredths < 0 ? -hundredths : hundredths;
  out += std::to_string(magnitude / 100);
  out += '.';
  out += static_cast<char>('0' + magnitude / 10 % 10);
  out += static_cast<char>('0' + magnitude % 10);
}

ChartMarks::ChartMarks(double merge_within, double width, double height)
    : merge_within_(merge_within) {
  if (merge_within_ <= 0) return;
  columns_ = static_cast<std::size_t>(std::max(0.0, width / merge_within_)) + 1;
  rows_ = static_cast<std::size_t>(std::max(0.0, height / merge_within_)) + 1;
  marked_.assign(columns_ * rows_ * 2, 0);
}

void ChartMarks::add(std::size_t p, const ChartPlacement& at) {
  std::string& out = (at.on_edge ? edge_ : inside_)[p];
  if (merge_within_ <= 0) {
    out += "<circle cx=\"";
    append_fixed(out, at.x);
    out += "\" cy=\"";
    append_fixed(out, at.y);
    out += "\" r=\"4\"/>\n";
    return;
  }
  // Returns the square of a coordinate, 0 to last.
  const auto square = [&](double v, std::size_t last) {
    return std::min(last, static_cast<std::size_t>(std::max(0.0, std::floor(v / merge_within_))));
  };
  unsigned char& marked =
      marked_[(square(at.y, rows_ - 1) * columns_ + square(at.x, columns_ - 1)) * 2 +
              (at.on_edge ? 1 : 0)];
  if (marked != 0) return;
  marked = 1;
  out += 'M';  // a dot: a line of no length with round ends
  append_fixed(out, at.x);
  out += ' ';
  append_fixed(out, at.y);
  out += "h0";
}

std::size_t ChartMarks::size() const {
  return inside_[0].size() + inside_[1].size() + edge_[0].size() + edge_[1].size();
}

namespace {

// A colour and a width of a round pen.
struct Pen {
  std::string_view colour;
  std::string_view width;
};

// Appends a group of class name holding the dots of path twice, drawn with
// under, then over: each dot looks like a circle of the points.
void append_dots(std::string& out, std::string_view name, const std::string& path, Pen under,
                 Pen over) {
  out += "<g class=\"";
  out += name;
  out += "\" fill=\"none\" stroke-linecap=\"round\">\n";
  if (!path.empty()) {
    for (const Pen& pen : {under, over}) {
      out += "<path class=\"dots\" stroke=\"";
      out += pen.colour;
      out += "\" stroke-width=\"";
      out += pen.width;
      out += "\" d=\"" + path + "\"/>\n";
    }
  }
  out += "</g>\n";
}

}  // namespace

void ChartMarks::append_groups(std::string& out, std::size_t p, std::string_view colour) const {
  if (merge_within_ > 0) {
    // A filled circle: r 4 with a white line of 1; a hollow one: white with a line of 1.5.
    append_dots(out, "points", inside_[p], {"#FFFFFF", "9"}, {colour, "7"});
    append_dots(out, "edge-points", edge_[p], {colour, "9.5"}, {"#FFFFFF", "6.5"});
    return;
  }
  out += "<g class=\"points\" fill=\"";
  out += colour;
  out += "\" stroke=\"#FFFFFF\" stroke-width=\"1\">\n" + inside_[p] + "</g>\n";
  out += "<g class=\"edge-points\" fill=\"#FFFFFF\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"1.5\">\n" + edge_[p] + "</g>\n";
}

}  // namespace yoji
