// SPDX-License-Identifier: MIT
// The states and their moves are those of Python's csv.reader with the excel
// dialect and strict=False; its line ends, read with newline='', are CRLF, LF
// and a lone CR, so a record ended by a CR waits for the next byte.
#include "csv/csv_reader.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace yoji::csv {

namespace {

// Returns the index of the first byte from bytes[from] on that is stop, CR or
// LF, or the size of bytes: the end of a run of bytes that only go into the
// field, and leave the state and the line count as they are.
std::size_t run_end(std::string_view bytes, std::size_t from, char stop) {
  std::size_t i = from;
  while (i < bytes.size() && bytes[i] != stop && bytes[i] != '\r' && bytes[i] != '\n') ++i;
  return i;
}

// Returns the index of the first byte of text from text[from] on that is a or
// b, or the size of text: eight bytes at a time, then byte by byte.
std::size_t first_of(std::string_view text, std::size_t from, char a, char b) {
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, sizeof word);
      // The first byte of a or b is the lowest zero byte of word_a or word_b.
      const std::uint64_t word_a = word ^ (kOnes * static_cast<unsigned char>(a));
      const std::uint64_t word_b = word ^ (kOnes * static_cast<unsigned char>(b));
      const std::uint64_t found =
          (((word_a - kOnes) & ~word_a) | ((word_b - kOnes) & ~word_b)) & kHighs;
      if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  while (i < text.size() && text[i] != a && text[i] != b) ++i;
  return i;
}

}  // namespace

Reader::Reader(Callback on_record) : on_record_(std::move(on_record)) {}

void Reader::save_field() {
  field_ends_.push_back(values_.size());
}

bool Reader::read_simple_line(std::string_view line) {
  for (std::size_t at = 0;;) {
    std::size_t end = 0;  // the comma after the field, or the end of the line
    bool simple = true;
    if (at < line.size() && line[at] == '"') {
      const std::size_t close = first_of(line, at + 1, '"', '\r');
      end = close + 1;
      simple =
          close < line.size() && line[close] == '"' && (end == line.size() || line[end] == ',');
      if (simple) record_.fields.push_back(line.substr(at + 1, close - at - 1));
    } else {
      end = first_of(line, at, ',', '\r');
      simple = end == line.size() || line[end] == ',';
      if (simple) record_.fields.push_back(line.substr(at, end - at));
    }
    if (!simple) {
      record_.fields.clear();
      return false;
    }
    if (end == line.size()) return true;
    at = end + 1;
  }
}

bool Reader::take_line(std::string_view line) {
  const bool crlf = line.ends_with('\r');
  if (crlf) line.remove_suffix(1);
  if (line.empty() || !read_simple_line(line)) return false;
  record_.line = line_;
  emit(line, crlf ? std::string_view("\r\n", 2) : std::string_view("\n", 1));
  return true;
}

void Reader::emit(std::string_view raw, std::string_view line_end) {
  std::size_t from = 0;
  for (const std::size_t end : field_ends_) {
    record_.fields.emplace_back(values_.data() + from, end - from);
    from = end;
  }
  record_.raw = raw;
  record_.line_end = line_end;
  on_record_(record_);
  record_.fields.clear();
  field_ends_.clear();
  values_.clear();
  held_.clear();
  pending_raw_ = {};
  state_ = State::kStartRecord;
}

void Reader::feed(std::string_view bytes) {
  std::size_t start = 0;  // where the current record's bytes begin in this feed
  // Returns the current record's bytes before bytes[end], with those of earlier feeds.
  const auto raw_to = [&](std::size_t end) -> std::string_view {
    if (held_.empty()) return bytes.substr(start, end - start);
    held_.append(bytes.substr(start, end - start));
    return held_;
  };
  // Ends the record at the line end byte bytes[at]: at once for an LF, at the next byte for a CR.
  const auto end_record = [&](std::size_t at) {
    const std::string_view raw = raw_to(at);
    start = at + 1;
    if (bytes[at] == '\n') {
      emit(raw, "\n");
    } else {
      pending_raw_ = raw;
      state_ = State::kAfterCarriageReturn;
    }
  };
  std::size_t next_lf = bytes.find('\n');  // the first LF from i on, or npos
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (next_lf != std::string_view::npos && next_lf < i) next_lf = bytes.find('\n', i);
    if (state_ == State::kStartRecord && next_lf != std::string_view::npos &&
        take_line(bytes.substr(i, next_lf - i))) {
      ++line_;
      after_cr_ = false;
      i = next_lf;
      start = i + 1;
      continue;
    }
    const char c = bytes[i];
    const bool is_line_end = c == '\n' || c == '\r';
    switch (state_) {
      case State::kAfterCarriageReturn:
        if (c == '\n') {
          emit(pending_raw_, "\r\n");
          start = i + 1;
          break;
        }
        emit(pending_raw_, "\r");
        start = i;
        [[fallthrough]];
      case State::kStartRecord:
        record_.line = line_;
        if (is_line_end) {
          end_record(i);
          break;
        }
        state_ = State::kStartField;
        [[fallthrough]];
      case State::kStartField:
        if (c == '"') {
          state_ = State::kInQuotedField;
        } else if (c == ',') {
          save_field();
        } else if (is_line_end) {
          save_field();
          end_record(i);
        } else {
          values_.push_back(c);
          state_ = State::kInField;
        }
        break;
      case State::kInField:
        if (c == ',') {
          save_field();
          state_ = State::kStartField;
        } else if (is_line_end) {
          save_field();
          end_record(i);
        } else {
          const std::size_t end = run_end(bytes, i, ',');
          values_.append(bytes.substr(i, end - i));
          i = end - 1;
        }
        break;
      case State::kInQuotedField:
        if (c == '"') {
          state_ = State::kQuoteInQuoted;
        } else if (is_line_end) {
          values_.push_back(c);
        } else {
          const std::size_t end = run_end(bytes, i, '"');
          values_.append(bytes.substr(i, end - i));
          i = end - 1;
        }
        break;
      case State::kQuoteInQuoted:
        if (c == '"') {
          values_.push_back(c);
          state_ = State::kInQuotedField;
        } else if (c == ',') {
          save_field();
          state_ = State::kStartField;
        } else if (is_line_end) {
          save_field();
          end_record(i);
        } else {
          values_.push_back(c);
          state_ = State::kInField;
        }
        break;
    }
    if (c == '\r' || (c == '\n' && !after_cr_)) ++line_;
    after_cr_ = c == '\r';
  }
  if (state_ == State::kAfterCarriageReturn) {
    if (held_.empty()) held_.assign(pending_raw_);
    pending_raw_ = held_;
  } else if (state_ != State::kStartRecord) {
    held_.append(bytes.substr(start));
  }
}

void Reader::finish() {
  switch (state_) {
    case State::kStartRecord:
      break;
    case State::kAfterCarriageReturn:
      emit(pending_raw_, "\r");
      break;
    case State::kStartField:
    case State::kInField:
    case State::kInQuotedField:
    case State::kQuoteInQuoted:
      save_field();
      emit(held_, "");
      break;
  }
  line_ = 1;
  after_cr_ = false;
}

}  // namespace yoji::csv
