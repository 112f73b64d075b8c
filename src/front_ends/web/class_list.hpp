// SPDX-License-Identifier: MIT
// A class list judged in the page: yoji-judge's BatchJudge fed in slices,
// its output bytes kept for saving, the same output read back for the
// count of each class by standard and kept for the page's table (a page of
// rows turned into UTF-8 fields when asked), and every judged child for the chart.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_judge.hpp"
#include "chart/svg_chart.hpp"
#include "csv/csv_reader.hpp"

namespace yoji::web {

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
  // Returns the output's rows that are not blank completed since the last
  // take (the header first, on the first take) as a JSON array of arrays of
  // UTF-8 strings; they stay kept for rows().
  std::string take_rows();
  // Returns the kept rows first to first + count (fewer at the end) as a JSON array of arrays.
  std::string rows(std::size_t first, std::size_t count) const;
  // Returns the table's frame as one JSON object: the header, the count of
  // kept rows, and counts[year][class name] for 1997, 2000 and 2023.
  std::string table() const;
  // Returns the state as one JSON object: rows, error_rows, encoding,
  // failure and the summary line.
  std::string status() const;
  // Returns the chart of every child judged so far, boys and girls each on a panel.
  std::string chart(ChartStandard standard) const;

 private:
  // Keeps where a record of the output lies, and counts its classes.
  void on_output_record(const csv::Record& record);
  // Returns the kept rows from first to end (at most the kept count) as a JSON array.
  std::string rows_between(std::size_t first, std::size_t end) const;
  // Returns the record of the output at offset, size bytes, as a JSON array of UTF-8 strings.
  std::string row_json(std::size_t offset, std::size_t size) const;

  batch::BatchJudge judge_;
  csv::Reader view_;
  bool view_started_ = false;  // the output's BOM, if any, is behind
  std::string output_;
  std::string header_ = "[]";  // the output's header, a JSON array
  bool header_kept_ = false;
  bool header_taken_ = false;
  std::string viewed_;         // the output after its BOM, as view_ read it
  std::size_t record_at_ = 0;  // where view_'s next record starts in viewed_
  std::vector<std::pair<std::size_t, std::size_t>> row_spans_;  // each kept row's offset and size
  std::size_t rows_taken_ = 0;
  std::array<std::map<std::string, int, std::less<>>, 3> counts_;  // 1997, 2000, 2023, as written
  std::vector<ChartPoint> points_;
};

}  // namespace yoji::web
