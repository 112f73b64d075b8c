// SPDX-License-Identifier: MIT
// What the chart's tests read out of an SVG document: a point, the count of
// a text, and the part between two markers.
#pragma once

#include <cstddef>
#include <string>

namespace yoji::test {

struct XY {
  double x;
  double y;
};

// Returns the number of times needle occurs in text.
inline std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Returns the part of svg from the first marker to the next marker after it (or the end).
inline std::string between(const std::string& svg, const std::string& from, const std::string& to) {
  const auto start = svg.find(from);
  if (start == std::string::npos) return {};
  const auto end = svg.find(to, start + from.size());
  return svg.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace yoji::test
