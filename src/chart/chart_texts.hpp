// SPDX-License-Identifier: MIT
// The chart's standards and their words and colours: the classes' names by
// standard, their fills, the points' colours and the titles.
#pragma once

#include <string_view>

#include "judgement/classification.hpp"
#include "judgement/entry_record.hpp"

namespace yoji {

// The standard whose class bands a chart draws.
enum class ChartStandard { Table1997, Survey2000, Survey2023 };

// Returns the standard's own name of a class (太りすぎ, 太り過ぎ, ふつう, 標準, ...), in UTF-8.
std::string_view chart_class_name(ChartStandard standard, Category category);

// Returns the light fill of a class's band, "#RRGGBB" (Okabe–Ito hues lightened).
std::string_view chart_class_colour(Category category);

// Returns the fill of a sex's points, "#RRGGBB".
std::string_view chart_point_colour(Sex sex);

// Returns the chart's title, naming the standard, in UTF-8.
std::string_view chart_title(ChartStandard standard);

}  // namespace yoji
