// SPDX-License-Identifier: MIT
#include "front_ends/web/class_list.hpp"

#include <algorithm>
#include <utility>

#include "csv/csv_reader.hpp"
#include "front_ends/web/page_tools.hpp"

namespace yoji::web {

ClassList::ClassList(std::optional<batch::Encoding> encoding, std::size_t file_size)
    : judge_(encoding, {nullptr, nullptr,
                        [this](Sex sex, double height, double weight) {
                          points_.push_back({sex, height, weight});
                        },
                        [this](const batch::OutputRow& row) { on_output_row(row); }}) {
  // The batch's columns make a row of a nursery's list about 2.4 times as
  // long; a larger output (of a file of over 100 MB) grows as it needs.
  judge_.reserve_output(std::min<std::size_t>(file_size / 2 * 5, 256u << 20));
  file_size_ = file_size;
}

void ClassList::feed(std::string_view bytes) {
  judge_.feed(bytes);
  fed_ += bytes.size();
  // Room for the rows of the whole file, at the rate of its first 64 KB or more, once.
  if (!rows_reserved_ && fed_ >= 64 * 1024 && !row_spans_.empty()) {
    rows_reserved_ = true;
    const std::size_t rows = row_spans_.size() * (file_size_ / fed_ + 1) + 64;
    row_spans_.reserve(rows);
    points_.reserve(rows);
  }
}

void ClassList::finish() {
  judge_.finish();
}

std::string_view ClassList::take_output() {
  const std::string_view out = judge_.kept_output().substr(output_taken_);
  output_taken_ += out.size();
  return out;
}

std::string ClassList::take_rows() {
  std::string out = rows_between(rows_taken_, row_spans_.size());
  rows_taken_ = row_spans_.size();
  if (!header_taken_) {
    header_taken_ = true;
    out.insert(1, header_json() + (out.size() > 2 ? "," : ""));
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
  reader.feed(judge_.kept_output().substr(offset, size));
  reader.finish();
  return out.empty() ? "[]" : out;
}

std::string ClassList::header_json() const {
  return header_ ? row_json(header_->first, header_->second) : "[]";
}

namespace {

// The standards' years, in the order of a row's classes.
constexpr std::array<const char*, 3> kYears = {"1997", "2000", "2023"};

// Up to this many children the chart draws each one's point; above, the
// points within a square of kMergeWithin units are one mark, so that the
// page draws a bounded number of marks.
constexpr std::size_t kEveryPoint = 10'000;
constexpr double kMergeWithin = 2.0;

}  // namespace

std::string ClassList::table() const {
  std::string out = "{\"header\":" + header_json();
  out += ",\"rows\":" + std::to_string(row_spans_.size());
  out += ",\"counts\":{";
  for (std::size_t s = 0; s < kYears.size(); ++s) {
    if (s > 0) out.push_back(',');
    out += json_text(kYears[s]) + ":{";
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
  return svg_chart({standard, true, true, points_.size() > kEveryPoint ? kMergeWithin : 0.0},
                   points_);
}

void ClassList::on_output_row(const batch::OutputRow& row) {
  if (row.header) {
    header_.emplace(row.offset, row.size);
    return;
  }
  row_spans_.emplace_back(row.offset, row.size);
  for (std::size_t s = 0; s < counts_.size(); ++s) {
    auto& counts = counts_[s];
    // The batch's names are constants: the same class, most often the same pointer.
    const std::string_view name = row.classes[s];
    const auto found = std::find_if(counts.begin(), counts.end(), [&](const ClassCount& c) {
      return (c.name.data() == name.data() && c.name.size() == name.size()) || c.name == name;
    });
    if (found != counts.end())
      ++found->count;
    else
      counts.push_back({name, 1});
  }
}

}  // namespace yoji::web
