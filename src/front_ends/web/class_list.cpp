// SPDX-License-Identifier: MIT
#include "front_ends/web/class_list.hpp"

#include <algorithm>
#include <utility>

#include "front_ends/web/page_tools.hpp"

namespace yoji::web {

batch::Encoding detected_encoding(std::string_view head, bool whole) {
  if (head.starts_with(batch::kUtf8Bom)) return batch::Encoding::Utf8;
  if (head.size() > batch::kDetectionBytes) head = head.substr(0, batch::kDetectionBytes);
  return batch::is_utf8(head, !whole) ? batch::Encoding::Utf8 : batch::Encoding::Cp932;
}

ClassList::ClassList(std::optional<batch::Encoding> encoding)
    : judge_(encoding, {[this](std::string_view bytes) {
                          output_.append(bytes);
                          if (!view_started_) {
                            view_started_ = true;
                            if (bytes.starts_with(batch::kUtf8Bom))
                              bytes.remove_prefix(batch::kUtf8Bom.size());
                          }
                          view_.feed(bytes);
                        },
                        nullptr,
                        [this](Sex sex, double height, double weight) {
                          points_.push_back({sex, height, weight});
                        }}),
      view_([this](const csv::Record& record) { on_output_record(record); }) {}

void ClassList::feed(std::string_view bytes) {
  judge_.feed(bytes);
}

void ClassList::finish() {
  judge_.finish();
  view_.finish();
}

std::string ClassList::take_output() {
  std::string out;
  out.swap(output_);
  return out;
}

std::string ClassList::take_rows() {
  std::string out = rows_between(rows_taken_, row_ends_.size());
  rows_taken_ = row_ends_.size();
  if (!header_taken_) {
    header_taken_ = true;
    out.insert(1, header_ + (out.size() > 2 ? "," : ""));
  }
  return out;
}

std::string ClassList::rows(std::size_t first, std::size_t count) const {
  const std::size_t end =
      first + std::min(count, row_ends_.size() - std::min(first, row_ends_.size()));
  return rows_between(first, end);
}

std::string ClassList::rows_between(std::size_t first, std::size_t end) const {
  if (first >= end) return "[]";
  const std::size_t from = first == 0 ? 0 : row_ends_[first - 1] + 1;  // past the comma
  std::string out = "[";
  out.append(row_text_, from, row_ends_[end - 1] - from);
  out.push_back(']');
  return out;
}

namespace {

// The standards' years, each with its class column counted from the end of a row.
constexpr std::array<std::pair<const char*, std::size_t>, 3> kStandards{
    {{"1997", 10}, {"2000", 6}, {"2023", 3}}};

}  // namespace

std::string ClassList::table() const {
  std::string out = "{\"header\":" + header_;
  out += ",\"rows\":" + std::to_string(row_ends_.size());
  out += ",\"counts\":{";
  for (std::size_t s = 0; s < kStandards.size(); ++s) {
    if (s > 0) out.push_back(',');
    out += json_text(kStandards[s].first) + ":{";
    bool first = true;
    for (const auto& [name, count] : counts_[s]) {
      if (!first) out.push_back(',');
      first = false;
      out += json_text(name) + ":" + std::to_string(count);
    }
    out.push_back('}');
  }
  out += "}}";
  return out;
}

std::string ClassList::status() const {
  std::string out = "{\"rows\":" + std::to_string(judge_.rows());
  out += ",\"error_rows\":" + std::to_string(judge_.error_rows());
  out += ",\"encoding\":";
  out += judge_.encoding() == batch::Encoding::Utf8 ? "\"utf-8\"" : "\"cp932\"";
  out += ",\"failure\":" + json_text(judge_.failure());
  out += ",\"summary\":" + json_text(batch::summary_line(judge_.rows(), judge_.error_rows()));
  out += "}";
  return out;
}

std::string ClassList::chart(ChartStandard standard) const {
  return svg_chart({standard, true, true}, points_);
}

void ClassList::on_output_record(const csv::Record& record) {
  const bool header = !header_kept_;
  if (!header && std::all_of(record.fields.begin(), record.fields.end(),
                             [](const auto& f) { return f.empty(); }))
    return;  // a blank row
  std::string row = "[";
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (i > 0) row.push_back(',');
    row += json_text(batch::to_utf8(record.fields[i], judge_.encoding()));
  }
  row.push_back(']');
  if (header) {
    header_ = std::move(row);
    header_kept_ = true;
    return;
  }
  if (!row_ends_.empty()) row_text_.push_back(',');
  row_text_ += row;
  row_ends_.push_back(row_text_.size());
  const std::size_t n = record.fields.size();
  for (std::size_t s = 0; s < kStandards.size(); ++s) {
    const std::size_t back = kStandards[s].second;
    if (n >= back) ++counts_[s][batch::to_utf8(record.fields[n - back], judge_.encoding())];
  }
}

}  // namespace yoji::web
