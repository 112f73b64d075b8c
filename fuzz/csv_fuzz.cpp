// SPDX-License-Identifier: MIT
// Fuzzes the CSV reader and writer with arbitrary bytes, checking that
// - the records' raw bytes and line ends, joined, are the input exactly, and
//   each starts on the line that the line ends before it give;
// - feeding the input in pieces (single bytes, or sizes drawn from the input)
//   gives the same records as feeding it whole;
// - the records written with append_record read back as the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_reader.hpp"
#include "csv/csv_writer.hpp"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

struct Copy {
  std::vector<std::string> fields;
  std::string raw, line_end;
  std::size_t line;
  bool operator==(const Copy&) const = default;
};

// Returns the records of input fed in pieces whose sizes next_size gives in turn.
template <typename NextSize>
std::vector<Copy> read_in_pieces(std::string_view input, NextSize next_size) {
  std::vector<Copy> records;
  yoji::csv::Reader reader([&](const yoji::csv::Record& r) {
    records.push_back(
        {{r.fields.begin(), r.fields.end()}, std::string(r.raw), std::string(r.line_end), r.line});
  });
  for (std::size_t at = 0; at < input.size();) {
    const std::string_view piece = input.substr(at, next_size());
    reader.feed(piece);
    at += piece.size();
  }
  reader.finish();
  return records;
}

// Returns the number of line ends (CRLF, LF, lone CR) in text.
std::size_t line_ends(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++count;
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<Copy> whole = read_in_pieces(input, [&] { return input.size(); });

  std::string joined;
  std::size_t line = 1;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const Copy& r = whole[i];
    check(r.line == line, "a record starts on the line the line ends before it give");
    check(r.raw.empty() == r.fields.empty(), "only a blank line has no fields");
    check(r.line_end == "\r\n" || r.line_end == "\n" || r.line_end == "\r" ||
              (r.line_end.empty() && i + 1 == whole.size()),
          "a line end is CRLF, LF or CR, or none for the last record");
    joined += r.raw + r.line_end;
    line += line_ends(r.raw + r.line_end);
  }
  check(joined == input, "the raw bytes and line ends join to the input");

  check(read_in_pieces(input, [] { return std::size_t{1}; }) == whole,
        "single bytes give the same records");
  std::uint32_t state = 2166136261u;
  for (const char c : input) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  const auto drawn_size = [&] {
    state = state * 1103515245u + 12345u;
    return std::size_t{1} + (state >> 16) % 17;
  };
  check(read_in_pieces(input, drawn_size) == whole, "pieces of any size give the same records");

  std::string written;
  for (const Copy& r : whole) {
    const std::vector<std::string_view> fields(r.fields.begin(), r.fields.end());
    yoji::csv::append_record(written, fields, "\r\n");
  }
  const std::vector<Copy> reread = read_in_pieces(written, [&] { return written.size(); });
  check(reread.size() == whole.size(), "the written records read back as many records");
  for (std::size_t i = 0; i < whole.size(); ++i) {
    check(reread[i].fields == whole[i].fields, "the written records read back as the same fields");
  }
  return 0;
}
