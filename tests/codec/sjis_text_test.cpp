// SPDX-License-Identifier: MIT
// Every text of the program, as written in the source, against the C
// library's CP932 conversion.
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "codec/sjis.hpp"

namespace yoji {
namespace {

// Returns text converted from UTF-8 to CP932 by iconv; nullopt when it cannot be.
std::optional<std::string> iconv_cp932(const std::string& text) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = text, out(text.size() * 2 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t inleft = in.size(), outleft = out.size();
  const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outleft);
  return out;
}

TEST(SjisText, ConvertsAsCodePage932Does) {
  EXPECT_EQ(std::string(sj<u8"㌢">), "\x87\x61");  // an NEC special character
  EXPECT_EQ(std::string(sj<u8"－">), "\x81\x7c");  // U+FF0D
  EXPECT_EQ(std::string(sj<u8"☆■">), "\x81\x99\x81\xa1");
  EXPECT_EQ(std::string(sj<u8"ｱｲ">), "\xb1\xb2");  // half-width katakana
  EXPECT_EQ(std::string(sj<u8"RET 1">), "RET 1");
  EXPECT_THROW(sjis::encode(u8"\u00e9"), const char*);  // not in CP932
}

TEST(SjisText, EveryTextInTheSourceMatchesIconv) {
  const std::regex literal(R"re(sj<u8"((?:[^"\\]|\\.)*)">)re");
  std::size_t texts = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(YOJI_SOURCE_DIR "/src")) {
    const auto ext = file.path().extension();
    if (ext != ".cpp" && ext != ".hpp") continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string source = content.str();
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
      const std::string text = (*it)[1];
      if (text.find('\\') != std::string::npos) continue;  // escapes are plain bytes
      ++texts;
      const auto expected = iconv_cp932(text);
      ASSERT_TRUE(expected) << file.path() << ": " << text;
      const std::u8string utf8(text.begin(), text.end());
      EXPECT_EQ(sjis::encode(utf8), *expected) << file.path() << ": " << text;
    }
  }
  EXPECT_GT(texts, 5u);
}

}  // namespace
}  // namespace yoji
