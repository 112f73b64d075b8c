// SPDX-License-Identifier: MIT
#include "front_ends/web/class_list.hpp"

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
  std::string out = rows_ + "]";
  rows_ = "[";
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
  if (rows_.size() > 1) rows_.push_back(',');
  rows_.push_back('[');
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (i > 0) rows_.push_back(',');
    rows_ += json_text(batch::to_utf8(record.fields[i], judge_.encoding()));
  }
  rows_.push_back(']');
}

}  // namespace yoji::web
