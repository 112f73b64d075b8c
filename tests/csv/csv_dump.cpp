// SPDX-License-Identifier: MIT
// The oracle test's driver: reads a CSV file with the Reader, fed in pieces
// of the sizes given (repeated in turn), and prints either its records as
// JSON lines or the records written again with append_record.
//
// Usage: csv_dump read|write SIZES FILE   (SIZES such as 1 or 3,1,4)
//   read:  one line a record: {"line":N,"fields":[...],"raw":"...","end":"..."},
//          every byte of a string as one character (bytes 0x80-0xff as \u0080-\u00ff)
//   write: the records' fields through append_record, with their own line ends
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_reader.hpp"
#include "csv/csv_writer.hpp"

namespace {

// Appends s to out as a JSON string, each byte one character.
void append_json(std::string& out, std::string_view s) {
  out.push_back('"');
  for (const char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out.append(escaped);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// Returns the piece sizes of a list such as "3,1,4"; nothing for a malformed one.
std::vector<std::size_t> piece_sizes(const std::string& list) {
  std::vector<std::size_t> sizes;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const std::size_t size = std::stoul(item);
    if (size == 0) return {};
    sizes.push_back(size);
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[1] : "";
  const std::vector<std::size_t> sizes =
      argc == 4 ? piece_sizes(argv[2]) : std::vector<std::size_t>{};
  if ((mode != "read" && mode != "write") || sizes.empty()) {
    std::fprintf(stderr, "usage: csv_dump read|write SIZES FILE\n");
    return 2;
  }
  std::ifstream file(argv[3], std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file) {
    std::fprintf(stderr, "csv_dump: cannot read %s\n", argv[3]);
    return 1;
  }
  std::string out;
  yoji::csv::Reader reader([&](const yoji::csv::Record& r) {
    if (mode == "write") {
      const std::vector<std::string_view> fields(r.fields.begin(), r.fields.end());
      yoji::csv::append_record(out, fields, r.line_end);
      return;
    }
    out.append("{\"line\":" + std::to_string(r.line) + ",\"fields\":[");
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
      if (i > 0) out.push_back(',');
      append_json(out, r.fields[i]);
    }
    out.append("],\"raw\":");
    append_json(out, r.raw);
    out.append(",\"end\":");
    append_json(out, r.line_end);
    out.append("}\n");
  });
  std::size_t at = 0;
  for (std::size_t n = 0; at < input.size(); ++n) {
    const std::string_view piece = std::string_view(input).substr(at, sizes[n % sizes.size()]);
    reader.feed(piece);
    at += piece.size();
  }
  reader.finish();
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
