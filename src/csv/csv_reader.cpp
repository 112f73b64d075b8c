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

// Returns the index of the first byte of text from text[from] on that is a, b
// or c, or the size of text: eight bytes at a time, then byte by byte.
std::size_t first_of(std::string_view text, std::size_t from, char a, char b, char c) {
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    // The bytes of word that are zero, each marked by its high bit: the lowest mark is exact.
    const auto zeros = [](std::uint64_t word) { return (word - kOnes) & ~word; };
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, sizeof word);
      const std::uint64_t found = (zeros(word ^ (kOnes * static_cast<unsigned char>(a))) |
                                   zeros(word ^ (kOnes * static_cast<unsigned char>(b))) |
                                   zeros(word ^ (kOnes * static_cast<unsigned char>(c)))) &
                                  kHighs;
      if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  while (i < text.size() && text[i] != a && text[i] != b && text[i] != c) ++i;
  return i;
}

}  // namespace

Reader::Reader(Callback on_record) : on_record_(std::move(on_record)) {}

void Reader::save_field() {
  field_ends_.push_back(values_.size());
}

std::size_t Reader::take_line(std::string_view bytes, std::size_t from) {
  for (std::size_t at = from;;) {
    std::size_t end = 0;  // the comma or line end after the field
    if (at < bytes.size() && bytes[at] == '"') {
      const std::size_t close = first_of(bytes, at + 1, '"', '\r', '\n');
      if (close == bytes.size() || bytes[close] != '"') break;
      record_.fields.push_back(bytes.substr(at + 1, close - at - 1));
      end = close + 1;
    } else {
      end = first_of(bytes, at, ',', '\r', '\n');
      record_.fields.push_back(bytes.substr(at, end - at));
    }
    if (end < bytes.size() && bytes[end] == ',') {
      at = end + 1;
      continue;
    }
    const bool crlf = end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n';
    if (end == from || end == bytes.size() || (bytes[end] != '\n' && !crlf)) break;
    record_.line = line_;
    emit(bytes.substr(from, end - from),
         crlf ? std::string_view("\r\n", 2) : std::string_view("\n", 1));
    return crlf ? end + 1 : end;
  }
  record_.fields.clear();
  return std::string_view::npos;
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
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (state_ == State::kStartRecord) {
      const std::size_t lf = take_line(bytes, i);
      if (lf != std::string_view::npos) {
        ++line_;
        after_cr_ = false;
        i = lf;
        start = i + 1;
        continue;
      }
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
          const std::size_t end = first_of(bytes, i, ',', '\r', '\n');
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
          const std::size_t end = first_of(bytes, i, '"', '\r', '\n');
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
