// SPDX-License-Identifier: MIT
// A streaming CSV reader: bytes in, records out, read as Python's csv.reader
// reads a file opened with newline='' (excel dialect, strict=False). It works
// on bytes, so UTF-8 and CP932 pass through (their multi-byte codes never hold
// , " CR or LF); a byte order mark is the caller's to strip.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yoji::csv {

// One record as read. A blank line is a record with no fields, an empty raw and its line end;
// a line holding only "" is a record of one empty field.
struct Record {
  // The values, quotes removed, "" turned into "; views into the input or into the reader's buffer.
  std::vector<std::string_view> fields;
  // The record's bytes exactly as in the input, without its line end.
  std::string_view raw;
  // "\r\n", "\n" or "\r" as in the input; "" for a last record without one.
  std::string_view line_end;
  // The 1-based line number of the input where the record starts (CRLF, LF and CR end lines).
  std::size_t line;
};

// A streaming reader: bytes in, records out through a callback; memory bounded by the longest
// record, and no allocation per record once its buffers have grown to it. The record and its
// views are valid only during the callback.
class Reader {
 public:
  using Callback = std::function<void(const Record&)>;
  explicit Reader(Callback on_record);
  // Feeds the next bytes of the input; calls on_record for each record they complete.
  void feed(std::string_view bytes);
  // Ends the input; calls on_record for a last record without a line end (none for an empty input
  // or a trailing line end).
  void finish();

 private:
  enum class State {
    kStartRecord,          // before a record's first byte
    kStartField,           // after a comma
    kInField,              // in an unquoted field (or after a quoted one's closing quote and more)
    kInQuotedField,        // inside quotes
    kQuoteInQuoted,        // a quote inside quotes: a closing quote, or the first of ""
    kAfterCarriageReturn,  // a record ended by CR: CRLF or a lone CR, by the next byte
  };
  // Ends the current field: its value is values_ from the end of the one before.
  void save_field();
  // At the start of a record at bytes[from], reads it at once when it is a line of plain fields
  // and quoted ones holding no quote, with no CR but its CRLF's, and its LF within bytes: calls
  // on_record and returns the index of the LF; returns npos, with no fields, otherwise.
  std::size_t take_line(std::string_view bytes, std::size_t from);
  // Calls on_record with the current record, its raw bytes and line end, and starts the next.
  void emit(std::string_view raw, std::string_view line_end);

  Callback on_record_;
  State state_ = State::kStartRecord;
  Record record_{};
  std::string values_;                   // the current record's values, one after another
  std::vector<std::size_t> field_ends_;  // where each saved value ends in values_
  std::string held_;                     // the current record's bytes from earlier feeds
  std::string_view pending_raw_;  // in kAfterCarriageReturn, the record's bytes before the CR
  std::size_t line_ = 1;
  bool after_cr_ = false;  // the last byte fed was a CR (for counting a CRLF as one line end)
};

}  // namespace yoji::csv
