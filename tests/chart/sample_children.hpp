// SPDX-License-Identifier: MIT
// A handful of boys and girls for the README's chart and the render test,
// spread over the classes.
#pragma once

#include <array>

#include "chart/svg_chart.hpp"

namespace yoji::chart_sample {

inline constexpr std::array<ChartPoint, 12> kChildren = {{
    {Sex::Boy, 76.0, 9.6},
    {Sex::Boy, 84.5, 11.2},
    {Sex::Boy, 91.0, 16.9},
    {Sex::Boy, 98.0, 13.0},
    {Sex::Boy, 104.5, 19.8},
    {Sex::Boy, 112.0, 18.9},
    {Sex::Girl, 79.0, 8.4},
    {Sex::Girl, 86.0, 11.6},
    {Sex::Girl, 92.0, 13.0},
    {Sex::Girl, 99.5, 18.7},
    {Sex::Girl, 107.0, 17.8},
    {Sex::Girl, 116.0, 24.6},
}};

}  // namespace yoji::chart_sample
