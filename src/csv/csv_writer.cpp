// SPDX-License-Identifier: MIT
#include "csv/csv_writer.hpp"

namespace yoji::csv {

// Quoting is decided value by value from its bytes, and append_record builds its line from these
// fields.
void append_field(std::string& out, std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (const char c : value) {
    // The value a"b is written as "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void append_record(std::string& out, std::span<const std::string_view> fields,
                   std::string_view line_end) {
  // Unquoted, it would leave a blank line, which Reader reports as a record with no fields.
  if (fields.size() == 1 && fields[0].empty()) {
    out.append("\"\"");
  } else {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out.push_back(',');
      append_field(out, fields[i]);
    }
  }
  out.append(line_end);
}

}  // namespace yoji::csv
