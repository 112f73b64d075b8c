// SPDX-License-Identifier: MIT
// Writes the README's sample chart to standard output: the sample children
// by the standard named (2023, the default, 2000 or 1997).
#include <iostream>
#include <string_view>

#include "chart/svg_chart.hpp"
#include "sample_children.hpp"

int main(int argc, char** argv) {
  yoji::ChartOptions options;
  const std::string_view standard = argc > 1 ? argv[1] : "2023";
  if (standard == "2000") options.standard = yoji::ChartStandard::Survey2000;
  if (standard == "1997") options.standard = yoji::ChartStandard::Table1997;
  std::cout << yoji::svg_chart(options, yoji::chart_sample::kChildren);
  return std::cout.good() ? 0 : 1;
}
