// SPDX-License-Identifier: MIT
#include "batch/child_report.hpp"

#include <fast_float/fast_float.h>

#include <cstdio>

#include "batch/text_encoding.hpp"

namespace yoji::batch {

namespace {

// Returns text padded with blanks to width columns, on the left when right.
std::string pad(std::string_view text, std::size_t width, bool right = false) {
  // Counts terminal columns, not bytes: "判定" is 6 bytes in UTF-8 but takes 4 columns. Text wider
  // than the column is kept whole, and the test below keeps the unsigned subtraction from
  // wrapping.
  const std::size_t used = display_width(text);
  const std::string blanks(used < width ? width - used : 0, ' ');
  return right ? blanks + std::string(text) : std::string(text) + blanks;
}

// Returns one line of the table.
std::string table_line(std::string_view standard, std::string_view weight, std::string_view degree,
                       std::string_view name) {
  // The longest standard name, "2000年 乳幼児身体発育調査", takes 25 columns, so 28 leaves a gap of three.
  // The class name comes last and needs no padding.
  return pad(standard, 28) + pad(weight, 10, true) + pad(degree, 10, true) + "   " +
         std::string(name) + "\n";
}

std::string with_unit(const std::string& figure, std::string_view unit) {
  // An empty figure means out of range, and the unit is dropped with it.
  return figure.empty() ? "-" : figure + std::string(unit);
}

// Returns a JSON string of utf8 text that needs no escapes.
std::string json_string(std::string_view text) {
  // Nothing is escaped here, so pass only fixed words such as the class names, not text from the
  // input.
  std::string out(1, '"');
  out.append(text);
  out.push_back('"');
  return out;
}

// Returns a JSON number of a figure ("+0.4" as 0.4), null for "".
std::string json_number(std::string figure) {
  if (figure.empty()) return "null";
  // JSON numbers may not begin with a plus, though a minus is allowed and stays.
  if (figure.front() == '+') figure.erase(0, 1);
  return figure;
}

}  // namespace

std::string shortest_decimal(double value) {
  // Fixed notation with the fewest decimals that read back as value (the web
  // build's standard library has no std::to_chars for double).
  char text[64];
  int length = 0;
  // Tries one more decimal each round: 13.5 is first written as "14", which reads back as another
  // number, then as "13.5", which matches. If nothing matches, the text with 20 decimals is what
  // remains.
  for (int decimals = 0; decimals <= 20; ++decimals) {
    length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    double back = 0;
    fast_float::from_chars(text, text + length, back);
    // The comparison is exact on purpose, since a tolerance could stop at a text that stands for a
    // neighbouring value.
    if (back == value) break;
  }
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string child_text(const ChildInput& input, const ChildJudgement& judgement) {
  std::string out = input.sex == Sex::Boy ? "男の子" : "女の子";
  // A missing age is left out of the line altogether, unlike the JSON, which writes null.
  if (input.age) out += "  " + std::to_string(*input.age) + "歳";
  out += "  身長 " + shortest_decimal(input.height) + " cm  体重 " +
         shortest_decimal(input.weight) + " kg\n\n";
  out += table_line("基準", "標準体重", "肥満度", "判定");
  // The 1997 judgement supplies no degree to this table, so its column holds a fixed "-".
  out +=
      table_line("1997年 標準体重表", with_unit(table_standard_weight(judgement.table_1997), " kg"),
                 "-", table_class_name(judgement.table_1997));
  out += table_line("2000年 乳幼児身体発育調査",
                    with_unit(survey_standard_weight(judgement.survey_2000), " kg"),
                    with_unit(survey_degree(judgement.survey_2000), " %"),
                    survey_class_name(judgement.survey_2000));
  out += table_line("2023年 乳幼児身体発育調査",
                    with_unit(survey_standard_weight(judgement.survey_2023), " kg"),
                    with_unit(survey_degree(judgement.survey_2023), " %"),
                    survey_class_name(judgement.survey_2023));
  if (judgement.see_doctor) out += "\n医療機関での診察をおすすめします\n";
  return out;
}

// Every key is written for every child, so readers can count on one shape. Out of range, a
// standard's figures become null while its class is still a string, "範囲外".
std::string child_json(const ChildInput& input, const ChildJudgement& judgement) {
  std::string out = "{\"sex\":";
  out += input.sex == Sex::Boy ? "\"boy\"" : "\"girl\"";
  out += ",\"age\":" + (input.age ? std::to_string(*input.age) : std::string("null"));
  out += ",\"height\":" + shortest_decimal(input.height);
  out += ",\"weight\":" + shortest_decimal(input.weight);
  out += ",\"class_1997\":" + json_string(table_class_name(judgement.table_1997));
  // The figure's text is put in as it stands, so a weight shown as 13.0 keeps its decimal.
  out += ",\"standard_weight_1997\":" + json_number(table_standard_weight(judgement.table_1997));
  out += ",\"standard_weight_2000\":" + json_number(survey_standard_weight(judgement.survey_2000));
  out += ",\"degree_2000\":" + json_number(survey_degree(judgement.survey_2000));
  out += ",\"class_2000\":" + json_string(survey_class_name(judgement.survey_2000));
  out += ",\"standard_weight_2023\":" + json_number(survey_standard_weight(judgement.survey_2023));
  out += ",\"degree_2023\":" + json_number(survey_degree(judgement.survey_2023));
  out += ",\"class_2023\":" + json_string(survey_class_name(judgement.survey_2023));
  out += ",\"see_doctor\":";
  out += judgement.see_doctor ? "true" : "false";
  out += "}\n";
  return out;
}

}  // namespace yoji::batch
