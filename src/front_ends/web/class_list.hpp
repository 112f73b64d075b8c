// SPDX-License-Identifier: MIT
// A class list judged in the page: yoji-judge's BatchJudge fed in slices,
// its output bytes kept for saving and for the page's table (where each row
// lies, as the batch reports it; a page of rows turned into UTF-8 fields when
// asked), the count of each class by standard, and every judged child for the chart.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/batch_judge.hpp"
#include "chart/svg_chart.hpp"

namespace yoji::web {

class ClassList {
 public:
  // Judges in the encoding given, or the one detected when nullopt (then the
  // first kDetectionBytes are held, and judged at once); room is made for
  // the output of a file of file_size bytes (0: unknown) at the start.
  ClassList(std::optional<batch::Encoding> encoding, std::size_t file_size);

  // Takes the next bytes of the file.
  void feed(std::string_view bytes);
  // Ends the file.
  void finish();

  // Returns the output bytes written since the last take; they stay valid until the next feed.
  std::string_view take_output();
  // Returns every output byte written so far; they stay valid until the next feed.
  std::string_view output() const { return judge_.kept_output(); }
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
  // A class as the batch words it, and its count.
  struct ClassCount {
    std::string_view name;
    int count;
  };
  // Keeps where a row of the output lies, and counts its classes.
  void on_output_row(const batch::OutputRow& row);
  // Returns the kept rows from first to end (at most the kept count) as a JSON array.
  std::string rows_between(std::size_t first, std::size_t end) const;
  // Returns the record of the output at offset, size bytes, as a JSON array of UTF-8 strings.
  std::string row_json(std::size_t offset, std::size_t size) const;
  // Returns the output's header as a JSON array ([] before it is written).
  std::string header_json() const;

  std::size_t output_taken_ = 0;  // how much of the output take_output has given
  std::size_t file_size_ = 0;     // as told at the start (0: unknown)
  std::size_t fed_ = 0;           // the file's bytes fed so far
  bool rows_reserved_ = false;    // room made for the rows of the whole file
  batch::BatchJudge judge_;
  std::optional<std::pair<std::size_t, std::size_t>> header_;  // the header's offset and size
  bool header_taken_ = false;
  std::vector<std::pair<std::size_t, std::size_t>> row_spans_;  // each kept row's offset and size
  std::size_t rows_taken_ = 0;
  std::array<std::vector<ClassCount>, 3> counts_;  // 1997, 2000, 2023, in the order first met
  std::vector<ChartPoint> points_;
};

}  // namespace yoji::web
