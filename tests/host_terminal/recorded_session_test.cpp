// SPDX-License-Identifier: MIT
// The screen of a long stream, recorded sessions of the program among it,
// byte for byte against the conversion sjis-term made before the codec
// existed: a pair at a time through iconv, kept here as the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "codec/utf8.hpp"
#include "host_terminal/screen_decoder.hpp"
#include "support/iconv_oracle.hpp"

namespace yoji::sjis {
namespace {

// sjis-term's screen conversion as it was, with iconv as its mapping.
class ReferenceDecoder {
 public:
  explicit ReferenceDecoder(Ambiguous ambiguous) : ambiguous_(ambiguous) {}

  void feed(std::string_view bytes, std::string& out) {
    for (const char ch : bytes) {
      const auto b = static_cast<std::uint8_t>(ch);
      if (held_ != 0) {
        const std::uint8_t lead = held_;
        held_ = 0;
        if (b >= 0x40 && b <= 0xFC && b != 0x7F) {
          out += pair_glyph(lead, b);
          continue;
        }
        out += kPlaceholder;
      }
      if (b < 0x80) {
        out.push_back(ch);
      } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
        held_ = b;
      } else if (b >= 0xA1 && b <= 0xDF) {
        out += utf8(0xFF61 + (b - 0xA1u));
      } else {
        out += kSinglePlaceholder;
      }
    }
  }

  void finish(std::string& out) {
    if (held_ != 0) out += kPlaceholder;
    held_ = 0;
  }

 private:
  std::optional<char32_t> decode_pair(std::uint8_t lead, std::uint8_t trail) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const auto out = to_utf32_.convert(std::string_view(pair, 2));
    if (!out || out->size() != 4) return std::nullopt;
    return test::from_utf32le(*out).at(0);
  }

  std::string pair_glyph(std::uint8_t lead, std::uint8_t trail) {
    char32_t c = 0;
    if (lead == 0x86 && trail == 0xA3) {
      c = U'\u2500';
    } else if (lead == 0x86 && trail == 0xA5) {
      c = U'\u2502';
    } else {
      const auto decoded = decode_pair(lead, trail);
      if (!decoded || (*decoded >= 0xE000 && *decoded <= 0xF8FF)) return std::string(kPlaceholder);
      c = *decoded;
    }
    std::string glyph = utf8(c);
    if (c >= 0x3000 || ambiguous_ == Ambiguous::Wide) return glyph;
    const bool doubled = c == U'\u2500' || c == U'\u2501' || c == U'\u2015' || c == U'\u25A0';
    return glyph + (doubled ? glyph : std::string(" "));
  }

  Ambiguous ambiguous_;
  std::uint8_t held_ = 0;
  test::Iconv to_utf32_{"UTF-32LE", "CP932"};
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Returns a stream of about eight megabytes: the recorded sessions, every
// two-byte code, and bytes of a fixed pseudo-random sequence, over and over.
std::string long_stream() {
  const std::string sessions = read_file(YOJI_SESSIONS_DIR "/lf-line-ends.sjis") +
                               read_file(YOJI_SESSIONS_DIR "/afterword-end.sjis");
  std::string codes;
  for (unsigned code = 0; code < 0x10000; ++code) {
    codes.push_back(static_cast<char>(code >> 8));
    codes.push_back(static_cast<char>(code & 0xFF));
  }
  std::string noise(1 << 16, '\0');
  std::uint32_t state = 12345;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  std::string stream;
  while (stream.size() < (8u << 20)) {
    for (int i = 0; i < 100; ++i) stream += sessions;
    stream += codes;
    stream += noise;
  }
  return stream;
}

// Reads of these sizes, in turn: single bytes up to a pseudo-terminal's and
// a pipe's reads.
const std::size_t kReadSizes[] = {1, 2, 3, 7, 511, 4095, 65536, 1, 13, 16384};

TEST(RecordedSession, ShowsTheSameBytesAsTheConversionThroughIconv) {
  const std::string stream = long_stream();
  ASSERT_GT(stream.size(), 8u << 20);
  for (const Ambiguous ambiguous : {Ambiguous::Narrow, Ambiguous::Wide}) {
    ReferenceDecoder reference(ambiguous);
    ScreenDecoder decoder(ambiguous);
    std::string expected;
    std::string got;
    for (std::size_t at = 0, read = 0; at < stream.size(); ++read) {
      const std::size_t size = kReadSizes[read % std::size(kReadSizes)];
      const std::string_view bytes = std::string_view(stream).substr(at, size);
      reference.feed(bytes, expected);
      decoder.feed(bytes, got);
      at += size;
    }
    reference.finish(expected);
    decoder.finish(got);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected)
        << "the screens first differ at byte "
        << std::distance(got.begin(),
                         std::mismatch(got.begin(), got.end(), expected.begin()).first);
  }
}

}  // namespace
}  // namespace yoji::sjis
