// SPDX-License-Identifier: MIT
#include "front_ends/web/page_tools.hpp"

#include <array>
#include <cstdio>
#include <optional>

#include "batch/child_judgement.hpp"
#include "batch/child_report.hpp"
#include "chart/svg_chart.hpp"

namespace yoji::web {

// Turns one child's figures into text for the page. card_json judges the child once, then reads
// every standard's fields from that single result, passing the figures through json_text so that
// they arrive as quoted strings. child_chart does no judging itself: it hands the same
// measurements to the chart code as a single point.
std::string json_text(std::string_view value) {
  std::string out(1, '"');
  for (const char c : value) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned char>(c));
      out.append(escape.data());
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string card_json(Sex sex, long long age, double height, double weight) {
  const batch::ChildJudgement j = batch::judge_child(sex, height, weight);
  std::string out = "{\"sex\":";
  out += sex == Sex::Boy ? "\"boy\"" : "\"girl\"";
  // A missing age is the bare word null, not a quoted string, so the page can tell it from a
  // figure.
  out += ",\"age\":" + (age > 0 ? json_text(std::to_string(age)) : std::string("null"));
  out += ",\"height\":" + json_text(batch::shortest_decimal(height));
  out += ",\"weight\":" + json_text(batch::shortest_decimal(weight));
  out += ",\"class_1997\":" + json_text(batch::table_class_name(j.table_1997));
  out += ",\"standard_weight_1997\":" + json_text(batch::table_standard_weight(j.table_1997));
  out += ",\"standard_weight_2000\":" + json_text(batch::survey_standard_weight(j.survey_2000));
  out += ",\"degree_2000\":" + json_text(batch::survey_degree(j.survey_2000));
  out += ",\"class_2000\":" + json_text(batch::survey_class_name(j.survey_2000));
  out += ",\"standard_weight_2023\":" + json_text(batch::survey_standard_weight(j.survey_2023));
  out += ",\"degree_2023\":" + json_text(batch::survey_degree(j.survey_2023));
  out += ",\"class_2023\":" + json_text(batch::survey_class_name(j.survey_2023));
  out += ",\"see_doctor\":";
  out += j.see_doctor ? "true" : "false";
  out += "}";
  return out;
}

std::string child_chart(ChartStandard standard, Sex sex, double height, double weight) {
  const ChartPoint point{sex, height, weight};
  // Exactly one of the two flags is set for a boy or a girl; the chart reads the local point only
  // through a one-element view.
  return svg_chart({standard, sex == Sex::Boy, sex == Sex::Girl}, {&point, 1});
}

ChartStandard standard_of_year(int year) {
  if (year == 1997) return ChartStandard::Table1997;
  if (year == 2000) return ChartStandard::Survey2000;
  return ChartStandard::Survey2023;
}

}  // namespace yoji::web
