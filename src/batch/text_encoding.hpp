// SPDX-License-Identifier: MIT
// The two encodings a class list comes in, UTF-8 and CP932, and the
// conversions between them through the codec's tables.
#pragma once

#include <string>
#include <string_view>

namespace yoji::batch {

enum class Encoding { Utf8, Cp932 };

// The UTF-8 byte order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Returns true when bytes are UTF-8 throughout; with allow_cut_end, a
// character cut off by the end of bytes still counts as UTF-8.
bool is_utf8(std::string_view bytes, bool allow_cut_end = false);

// Returns the UTF-8 of text in encoding; bytes that are not text in it
// become U+FFFD.
std::string to_utf8(std::string_view text, Encoding encoding);

// Returns utf8 in encoding; characters CP932 lacks become "?".
std::string from_utf8(std::string_view utf8, Encoding encoding);

// Returns the columns utf8 takes on a terminal: two for every character
// from U+1100 on but half-width katakana, one for the others.
std::size_t display_width(std::string_view utf8);

}  // namespace yoji::batch
