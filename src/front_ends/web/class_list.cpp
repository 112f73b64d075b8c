// SPDX-License-Identifier: MIT
#include "front_ends/web/class_list.hpp"

#include <algorithm>
#include <utility>

#include "front_ends/web/page_tools.hpp"

namespace yoji::web {

ClassList::ClassList(std::optional<batch::Encoding> encoding)
    : judge_(encoding, {[this](std::string_view bytes) {
                          output_.append(bytes);
                          if (!view_started_) {
                            view_started_ = true;
                            if (bytes.starts_with(batch::kUtf8Bom))
                              bytes.remove_prefix(batch::kUtf8Bom.size());
                          }
                          viewed_.append(bytes);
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
  std::string out = rows_between(rows_taken_, row_spans_.size());
  rows_taken_ = row_spans_.size();
  if (!header_taken_) {
    header_taken_ = true;
    out.insert(1, header_ + (out.size() > 2 ? "," : ""));
  }
  return out;
}

std::string ClassList::rows(std::size_t first, std::size_t count) const {
  const std::size_t end =
      first + std::min(count, row_spans_.size() - std::min(first, row_spans_.size()));
  return rows_between(first, end);
}

std::string ClassList::rows_between(std::size_t first, std::size_t end) const {
  std::string out = "[";
  for (std::size_t i = first; i < end; ++i) {
    if (i > first) out.push_back(',');
    out += row_json(row_spans_[i].first, row_spans_[i].second);
  }
  out.push_back(']');
  return out;
}

std::string ClassList::row_json(std::size_t offset, std::size_t size) const {
  std::string out;
  csv::Reader reader([&](const csv::Record& record) {
    if (!out.empty()) return;
    out = "[";
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      if (i > 0) out.push_back(',');
      out += json_text(batch::to_utf8(record.fields[i], judge_.encoding()));
    }
    out.push_back(']');
  });
  reader.feed(std::string_view(viewed_).substr(offset, size));
  reader.finish();
  return out.empty() ? "[]" : out;
}

namespace {

// The standards' years, each with its class column counted from the end of a row.
constexpr std::array<std::pair<const char*, std::size_t>, 3> kStandards{
    {{"1997", 10}, {"2000", 6}, {"2023", 3}}};

}  // namespace

std::string ClassList::table() const {
  std::string out = "{\"header\":" + header_;
  out += ",\"rows\":" + std::to_string(row_spans_.size());
  out += ",\"counts\":{";
  for (std::size_t s = 0; s < kStandards.size(); ++s) {
    if (s > 0) out.push_back(',');
    out += json_text(kStandards[s].first) + ":{";
    bool first = true;
    for (const auto& [name, count] : counts_[s]) {
      if (!first) out.push_back(',');
      first = false;
      out += json_text(batch::to_utf8(name, judge_.encoding())) + ":" + std::to_string(count);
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
  const std::size_t offset = record_at_;
  record_at_ += record.raw.size() + record.line_end.size();
  if (!header_kept_) {
    header_kept_ = true;
    header_ = row_json(offset, record.raw.size());
    return;
  }
  if (std::all_of(record.fields.begin(), record.fields.end(),
                  [](const auto& f) { return f.empty(); }))
    return;  // a blank row
  row_spans_.emplace_back(offset, record.raw.size());
  const std::size_t n = record.fields.size();
  for (std::size_t s = 0; s < kStandards.size(); ++s) {
    const std::size_t back = kStandards[s].second;
    if (n < back) continue;
    auto& counts = counts_[s];
    const std::string& name = record.fields[n - back];
    if (const auto found = counts.find(name); found != counts.end())
      ++found->second;
    else
      counts.emplace(name, 1);
  }
}

}  // namespace yoji::web
