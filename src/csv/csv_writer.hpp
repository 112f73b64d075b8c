// SPDX-License-Identifier: MIT
// Writes CSV that Python's csv module and the Reader read back as the same fields.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace yoji::csv {

// Appends value to out as one CSV field: quoted (with " doubled) when it holds , " \r or \n, else
// as it is.
void append_field(std::string& out, std::string_view value);

// Appends fields joined by commas, then line_end (a lone empty field is written as "").
void append_record(std::string& out, std::span<const std::string_view> fields,
                   std::string_view line_end);

}  // namespace yoji::csv
