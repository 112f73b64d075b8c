// SPDX-License-Identifier: MIT
// The C library's iconv, the codec's oracle in tests (and nowhere else).
#pragma once

#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yoji::sjis::test {

// One iconv conversion descriptor.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Returns in converted from the initial state, or nullopt when iconv does
  // not convert all of it.
  std::optional<std::string> convert(std::string_view in) {
    if (!ok()) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 16, '\0');
    char* in_next = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char* out_next = out.data();
    std::size_t out_left = out.size();
    if (iconv(cd_, &in_next, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  iconv_t cd_;
};

// Returns the four UTF-32LE bytes of c.
inline std::string utf32le(char32_t c) {
  std::string s(4, '\0');
  for (std::size_t i = 0; i < 4; ++i) s[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

// Returns the code points of UTF-32LE bytes.
inline std::u32string from_utf32le(std::string_view bytes) {
  std::u32string text;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    char32_t c = 0;
    for (std::size_t k = 4; k-- > 0;) c = (c << 8) | static_cast<std::uint8_t>(bytes[i + k]);
    text.push_back(c);
  }
  return text;
}

}  // namespace yoji::sjis::test
