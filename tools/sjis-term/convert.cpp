#include "convert.hpp"

#include <iconv.h>

namespace sjis_term {

namespace {

// One iconv conversion descriptor, opened once per thread and direction.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Returns in converted, or nullopt when in is not converted completely.
  std::optional<std::string> convert(std::string_view in) {
    if (!ok()) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in_next = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char* out_next = buffer;
    std::size_t out_left = sizeof buffer;
    if (iconv(cd_, &in_next, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return std::nullopt;
    }
    return std::string(buffer, sizeof buffer - out_left);
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

// The code points of the frame pieces 0x86A3 and 0x86A5.
constexpr char32_t kHorizontal = U'\u2500';  // ─
constexpr char32_t kVertical = U'\u2502';    // │

// Returns the four UTF-32LE bytes of c.
std::string utf32le(char32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

// Returns true for code points of the private use area: CP932's user-defined
// characters, which have no glyph anywhere else.
constexpr bool is_private_use(char32_t c) {
  return c >= 0xE000 && c <= 0xF8FF;
}

// Returns true when c, a decoded double-byte character, has East Asian
// ambiguous width. Every double-byte character of CP932 below U+3000 has
// ambiguous width; every one from U+3000 on is wide or full-width.
constexpr bool is_ambiguous(char32_t c) {
  return c < 0x3000;
}

// Returns true for glyphs that are doubled, not padded, on a narrow terminal:
// lines and blocks, so that they stay continuous.
constexpr bool is_doubled(char32_t c) {
  return c == kHorizontal || c == U'\u2501' || c == U'\u2015' || c == U'\u25A0';
}

}  // namespace

// Returns the UTF-8 of code point c; assumes c is a scalar value.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

std::optional<char32_t> decode_pair(std::uint8_t lead, std::uint8_t trail) {
  thread_local Iconv to_utf32("UTF-32LE", "CP932");
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  const auto out = to_utf32.convert(std::string_view(pair, 2));
  if (!out || out->size() != 4) return std::nullopt;
  char32_t c = 0;
  for (int i = 3; i >= 0; --i)
    c = (c << 8) | static_cast<std::uint8_t>((*out)[static_cast<std::size_t>(i)]);
  return c;
}

std::string encode_char(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  thread_local Iconv to_cp932("CP932", "UTF-32LE");
  return to_cp932.convert(utf32le(c)).value_or(std::string());
}

std::string pair_glyph(std::uint8_t lead, std::uint8_t trail, Ambiguous ambiguous) {
  char32_t c = 0;
  if (lead == 0x86 && trail == 0xA3) {
    c = kHorizontal;
  } else if (lead == 0x86 && trail == 0xA5) {
    c = kVertical;
  } else {
    const auto decoded = decode_pair(lead, trail);
    if (!decoded || is_private_use(*decoded)) return std::string(kPlaceholder);
    c = *decoded;
  }
  std::string glyph = utf8(c);
  if (!is_ambiguous(c) || ambiguous == Ambiguous::Wide) return glyph;
  return glyph + (is_doubled(c) ? glyph : std::string(" "));
}

void ScreenDecoder::feed(std::string_view bytes, std::string& out) {
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (held_ != 0) {
      const std::uint8_t lead = held_;
      held_ = 0;
      if (is_trail_byte(b)) {
        out += pair_glyph(lead, b, ambiguous_);
        continue;
      }
      out += kPlaceholder;  // and b takes effect on its own
    }
    if (b < 0x80) {
      out.push_back(ch);
    } else if (is_lead_byte(b)) {
      held_ = b;
    } else if (b >= 0xA1 && b <= 0xDF) {
      out += utf8(0xFF61 + (b - 0xA1));
    } else {
      out += kSinglePlaceholder;
    }
  }
}

void ScreenDecoder::finish(std::string& out) {
  if (held_ != 0) out += kPlaceholder;
  held_ = 0;
}

void KeyboardEncoder::feed(std::string_view bytes, std::string& out) {
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (needed_ > 0) {
      if ((b & 0xC0) == 0x80) {
        code_ = (code_ << 6) | (b & 0x3F);
        if (--needed_ == 0) {
          const bool scalar =
              code_ >= minimum_ && code_ <= 0x10FFFF && !(code_ >= 0xD800 && code_ <= 0xDFFF);
          if (scalar) out += encode_char(code_);
        }
        continue;
      }
      needed_ = 0;  // a broken character is dropped; b stands on its own
    }
    if (b < 0x80) {
      out.push_back(ch);
    } else if (b >= 0xC2 && b <= 0xDF) {
      code_ = b & 0x1F;
      needed_ = 1;
      minimum_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      code_ = b & 0x0F;
      needed_ = 2;
      minimum_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      code_ = b & 0x07;
      needed_ = 3;
      minimum_ = 0x10000;
    }
    // Any other byte cannot start a character and is dropped.
  }
}

std::optional<CursorReport> find_cursor_report(std::string_view bytes) {
  for (std::size_t start = bytes.find('\x1b'); start != std::string_view::npos;
       start = bytes.find('\x1b', start + 1)) {
    std::size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') continue;
    int numbers[2] = {0, 0};
    bool complete = false;
    for (int n = 0; n < 2; ++n) {
      ++i;
      const std::size_t digits = i;
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digits < 6) {
        numbers[n] = numbers[n] * 10 + (bytes[i] - '0');
        ++i;
      }
      if (i == digits || i >= bytes.size()) break;
      if (n == 0 && bytes[i] != ';') break;
      if (n == 1 && bytes[i] == 'R') complete = true;
    }
    if (complete) return CursorReport{start, i + 1 - start, numbers[0], numbers[1]};
  }
  return std::nullopt;
}

}  // namespace sjis_term
