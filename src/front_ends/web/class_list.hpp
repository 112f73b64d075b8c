// SPDX-License-Identifier: MIT
// A class list judged in the page: yoji-judge's BatchJudge fed in slices,
// its output bytes kept for saving, the same output read back as rows of
// UTF-8 fields for the page's table, and every judged child for the chart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_judge.hpp"
#include "chart/svg_chart.hpp"
#include "csv/csv_reader.hpp"

namespace yoji::web {

// Returns the encoding BatchJudge detects for a file whose first bytes are
// head: its first kDetectionBytes, or the whole file when shorter (whole).
batch::Encoding detected_encoding(std::string_view head, bool whole);

class ClassList {
 public:
  // Judges in the encoding given, or the one detected when nullopt (then the
  // first kDetectionBytes are held, and judged at once).
  explicit ClassList(std::optional<batch::Encoding> encoding);

  // Takes the next bytes of the file.
  void feed(std::string_view bytes);
  // Ends the file.
  void finish();

  // Returns the output bytes written since the last take, and forgets them.
  std::string take_output();
  // Returns the rows of the output completed since the last take (the header
  // first) as a JSON array of arrays of UTF-8 strings, and forgets them.
  std::string take_rows();
  // Returns the state as one JSON object: rows, error_rows, encoding,
  // failure and the summary line.
  std::string status() const;
  // Returns the chart of every child judged so far, boys and girls each on a panel.
  std::string chart(ChartStandard standard) const;

 private:
  // Adds a record of the output to rows_, its fields in UTF-8.
  void on_output_record(const csv::Record& record);

  batch::BatchJudge judge_;
  csv::Reader view_;
  bool view_started_ = false;  // the output's BOM, if any, is behind
  std::string output_;
  std::string rows_ = "[";
  std::vector<ChartPoint> points_;
};

}  // namespace yoji::web
