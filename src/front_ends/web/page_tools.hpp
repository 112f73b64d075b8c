// SPDX-License-Identifier: MIT
// What the web page asks of the module besides the program: one child's card
// and chart, and a class list judged as it streams, by the same batch and
// chart code as yoji-judge. Each returns its text in UTF-8 (a class list's
// output in its own encoding), kept until the next call of the same kind.
#pragma once

#include <string>
#include <string_view>

#include "batch/text_encoding.hpp"
#include "chart/chart_texts.hpp"
#include "judgement/entry_record.hpp"

namespace yoji::web {

// Returns the text of value as a JSON string, quotes included.
std::string json_text(std::string_view value);

// Returns the card of one child as one JSON object: the figures entered and
// each standard's shown standard weight, degree and class, all as strings,
// and whether any standard calls for a doctor; age <= 0 means none given.
std::string card_json(Sex sex, long long age, double height, double weight);

// Returns the chart of one child, on its sex's panel alone.
std::string child_chart(ChartStandard standard, Sex sex, double height, double weight);

// Returns the standard named by its year (1997, 2000; anything else 2023).
ChartStandard standard_of_year(int year);

}  // namespace yoji::web
