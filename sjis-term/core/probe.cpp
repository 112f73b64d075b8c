// SPDX-License-Identifier: MIT
#include "sjis-term/core/probe.hpp"

#include "host_terminal/cursor_report.hpp"

namespace sjis_term {

using yoji::ambiguous_from_column;
using yoji::find_cursor_report;

std::optional<Found> find_device_attributes(std::string_view bytes) {
  for (std::size_t start = bytes.find("\x1b[?"); start != std::string_view::npos;
       start = bytes.find("\x1b[?", start + 1)) {
    std::size_t i = start + 3;
    // For ESC [ ? 6 2 ; 1 c at 0, i stops at 7 on the 'c' and the length is 8. An unfinished
    // answer is not reported and stays in the input for a later call.
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';') &&
           i - start < 64) {
      ++i;
    }
    if (i < bytes.size() && bytes[i] == 'c') return Found{start, i + 1 - start};
  }
  return std::nullopt;
}

void ProbeAnswers::take(std::string& input) {
  // Once the attributes have answered, anything that looks like a report is left in input.
  if (attributes_) return;
  auto attributes = find_device_attributes(input);
  if (!column_) {
    // Only a report before the attributes' answer is the terminal's.
    const std::string_view before =
        std::string_view(input).substr(0, attributes ? attributes->start : input.size());
    if (const auto report = find_cursor_report(before)) {
      column_ = report->column;
      input.erase(report->start, report->length);
      // Erasing the report moves the later answer forward: a 6-byte report at 0 brings attributes
      // from 6 to 0.
      if (attributes) attributes->start -= report->length;
    }
  }
  if (attributes) {
    attributes_ = true;
    input.erase(attributes->start, attributes->length);
  }
}

std::optional<Ambiguous> ProbeAnswers::ambiguous() const {
  // Before settled() this can mean the answer is still to come; after it, that none will.
  if (!column_) return std::nullopt;
  return ambiguous_from_column(*column_);
}

}  // namespace sjis_term
