// SPDX-License-Identifier: MIT
// A class list judged as it streams: CSV bytes in, the same rows out with
// the three standards' columns after them, in the input's encoding, BOM and
// line ends. Memory is bounded by the longest row.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "batch/text_encoding.hpp"
#include "csv/csv_reader.hpp"
#include "judgement/entry_record.hpp"

namespace yoji::batch {

// How far into the input the encoding is decided, unless it is given.
inline constexpr std::size_t kDetectionBytes = 64 * 1024;

// Returns the encoding of a class list whose first bytes are head (the whole
// input when whole): UTF-8 after a BOM or when its first kDetectionBytes are
// UTF-8 (a character cut off where they end allowed), else CP932.
Encoding detected_encoding(std::string_view head, bool whole);
// How much output is held before it is written, at most (and a row more).
inline constexpr std::size_t kOutputBytes = 32 * 1024;

// A row of the output once written: where it lies, and the class of each standard.
struct OutputRow {
  std::size_t offset;  // where it starts in the whole output (a BOM before it counted)
  std::size_t size;    // its bytes, without its line end
  bool header;         // the header row (first), else a row with a child
  // The classes written for 1997, 2000 and 2023 (UTF-8, as the batch words
  // them); "" for the header and for a row with an error.
  std::array<std::string_view, 3> classes;
};

struct BatchCallbacks {
  // The output, in pieces; when empty, the judge keeps it whole (kept_output()).
  std::function<void(std::string_view bytes)> output;
  // A row with an error, or a note on a judged row (UTF-8).
  std::function<void(std::size_t line, std::string_view message)> row_error;
  // Every judged child (may be empty).
  std::function<void(Sex sex, double height, double weight)> judged;
  // The header and every row that is not blank, as written (may be empty).
  std::function<void(const OutputRow& row)> row = nullptr;
};

class BatchJudge {
 public:
  // Judges with the encoding given, or the one detected when nullopt.
  BatchJudge(std::optional<Encoding> encoding, BatchCallbacks callbacks);

  // Takes the next bytes of the input; writes the rows they complete.
  void feed(std::string_view bytes);
  // Ends the input; writes the last row.
  void finish();

  // Returns the reason the input is no class list ("" while it may be one).
  const std::string& failure() const { return failure_; }
  // Returns the count of data rows, and of those with an error.
  std::size_t rows() const { return rows_; }
  std::size_t error_rows() const { return error_rows_; }
  // Makes room for bytes of output kept whole (no output callback).
  void reserve_output(std::size_t bytes) { out_.reserve(bytes); }
  // Returns the output kept whole so far (no output callback); valid until the next feed.
  std::string_view kept_output() const { return out_; }
  // Returns the encoding in use (the detected one once decided).
  Encoding encoding() const { return encoding_.value_or(Encoding::Utf8); }

 private:
  void start(bool at_end);
  void flush();
  void on_record(const csv::Record& record);
  void on_header(const csv::Record& record);
  void on_row(const csv::Record& record);

  std::optional<Encoding> encoding_;
  BatchCallbacks callbacks_;
  csv::Reader reader_;
  std::string pending_;   // the input held until the encoding is decided
  bool started_ = false;  // the encoding is decided and the reader fed
  bool header_done_ = false;
  bool english_ = false;
  std::optional<std::size_t> sex_, age_, height_, weight_;  // column indexes
  std::string failure_;
  std::string out_;
  std::size_t written_ = 0;  // the output's bytes before out_
  std::size_t rows_ = 0;
  std::size_t error_rows_ = 0;
};

// Returns the summary line of a batch: 「120 行、うち 2 行にエラー」.
std::string summary_line(std::size_t rows, std::size_t error_rows);

}  // namespace yoji::batch
