// SPDX-License-Identifier: MIT
#include "batch/text_encoding.hpp"

#include <cstdint>

#include "codec/cp932.hpp"
#include "codec/utf8.hpp"

namespace yoji::batch {

namespace {

// Converts text between UTF-8 and CP932, checks whether bytes are UTF-8, and measures text in
// terminal columns. Whatever has to be decoded from UTF-8 for conversion or measuring goes through
// for_each_code_point, which makes damaged input visible as replacement characters instead of
// dropping it.
constexpr char32_t kReplacement = 0xFFFD;

// Appends the UTF-8 of c to out.
void append_utf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, sjis::write_utf8(c, bytes));
}

// Calls f with every code point of utf8, U+FFFD for each malformed sequence.
template <typename F>
void for_each_code_point(std::string_view utf8, F f) {
  sjis::Utf8Decoder decoder;
  for (const char byte : utf8) {
    const sjis::Utf8Step step = decoder.feed(static_cast<std::uint8_t>(byte));
    // One byte can both end a malformed sequence and complete a character, so the replacements go
    // first to keep the input's order.
    for (int i = 0; i < step.malformed; ++i) f(kReplacement);
    if (step.complete) f(step.character);
  }
  // Input that stops inside a character yields one last replacement.
  if (decoder.holding()) f(kReplacement);
}

}  // namespace

bool is_utf8(std::string_view bytes, bool allow_cut_end) {
  // ASCII bytes are UTF-8, and the decoder holds nothing after them.
  std::size_t ascii = 0;
  while (ascii < bytes.size() && static_cast<std::uint8_t>(bytes[ascii]) < 0x80) ++ascii;
  bytes.remove_prefix(ascii);
  sjis::Utf8Decoder decoder;
  for (const char byte : bytes) {
    if (decoder.feed(static_cast<std::uint8_t>(byte)).malformed != 0) return false;
  }
  return allow_cut_end || !decoder.holding();
}

std::string to_utf8(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::Utf8) {
    // Valid text is copied as it is; only damaged text is decoded and rebuilt.
    if (is_utf8(text)) return std::string(text);
    std::string out;
    for_each_code_point(text, [&](char32_t c) { append_utf8(out, c); });
    return out;
  }
  std::string out;
  // A two-byte character takes up to three bytes in UTF-8; half-width katakana grow from one to
  // three, so the string may still grow.
  out.reserve(text.size() * 3 / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    // A lead byte at the end, or one whose pair has no character, falls through to the single-byte
    // case, and the next byte is then read afresh.
    if (sjis::is_lead_byte(b) && i + 1 < text.size()) {
      if (const auto c = sjis::decode_pair(b, static_cast<std::uint8_t>(text[i + 1]))) {
        append_utf8(out, *c);
        ++i;
        continue;
      }
    }
    append_utf8(out, sjis::decode_single(b).value_or(kReplacement));
  }
  return out;
}

std::string from_utf8(std::string_view utf8, Encoding encoding) {
  // UTF-8 is returned unchecked, malformed bytes included.
  if (encoding == Encoding::Utf8) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for_each_code_point(utf8, [&](char32_t c) {
    char bytes[2];
    const std::size_t n = sjis::write_cp932(c, bytes);
    if (n == 0) {
      out.push_back('?');
    } else {
      out.append(bytes, n);
    }
  });
  return out;
}

std::size_t display_width(std::string_view utf8) {
  std::size_t width = 0;
  for_each_code_point(
      utf8, [&](char32_t c) { width += c >= 0x1100 && !(c >= 0xFF61 && c <= 0xFF9F) ? 2 : 1; });
  return width;
}

}  // namespace yoji::batch
