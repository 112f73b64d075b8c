// SPDX-License-Identifier: MIT
// --filter's one pass: the console's colours rewritten where the conversion
// stops at 'm', the same however the stream is split into reads.
#include "sjis-term/core/one_pass.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sjis_term {
namespace {

// Returns what the converter gives for parts, read one after the other.
std::string converted(Colors colors, const std::vector<std::string>& parts) {
  OnePassConverter converter(Ambiguous::Narrow, colors);
  std::string out;
  for (const std::string& part : parts) {
    const auto room = std::make_unique<char[]>(OnePassConverter::max_output(part.size()));
    out.append(room.get(), converter.convert(part, room.get()));
  }
  converter.finish(out);
  return out;
}

TEST(OnePass, RewritesTheColoursAndConvertsInOnePass) {
  struct Case {
    const char* what;
    Colors colors;
    std::string program;
    std::string shown;
  };
  const std::string start = "\x1b[0;37;40m";
  const Case cases[] = {
      {"text, then a reset", Colors::Console, "abcdefghij\x1b[mk",
       start + "abcdefghij\x1b[0;37;40mk"},
      {"a pair before and after a sequence", Colors::Console, "\x81\x99\x1b[7m\x88\x9f",
       start + "\u2606 \x1b[7m\u4e9c"},
      {"a lead byte broken by ESC", Colors::Console, "\x81\x1b[39m", start + "\u3013\x1b[39;37m"},
      {"ESC not followed by [", Colors::Console, "\x1b\x37x\x1b[0m", start + "\x1b\x37x" + start},
      {"a sequence left open", Colors::Console, "ab\x1b[3", start + "ab\x1b[3"},
      {"a lead byte left at the end", Colors::Console, "ab\x82", start + "ab\u3013"},
      {"the terminal's own colours", Colors::Terminal, "\x1b[m\x81\x99", "\x1b[m\u2606 "},
      {"an m of the text", Colors::Console, "am\x1b[39m", start + "am\x1b[39;37m"},
      {"a pair whose second byte is m", Colors::Console, "\x1b[1;\x82m", start + "\x1b[1;\uff2e"},
      {"the longest sequence followed", Colors::Console, "\x1b[" + std::string(61, '0') + "m",
       start + "\x1b[" + std::string(61, '0') + ";37;40m"},
      {"a sequence too long to follow", Colors::Console, "\x1b[" + std::string(62, '0') + "m",
       start + "\x1b[" + std::string(62, '0') + "m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(converted(c.colors, {c.program}), c.shown);
    for (std::size_t at = 1; at < c.program.size(); ++at) {
      EXPECT_EQ(converted(c.colors, {c.program.substr(0, at), c.program.substr(at)}), c.shown)
          << "split at " << at;
    }
  }
}

TEST(OnePass, LongRunsOfTextStopAtEveryEscape) {
  // ESC at each position of a word of eight, in text long enough for the
  // conversion's run of eight bytes at a time.
  for (std::size_t at = 0; at < 16; ++at) {
    std::string program(24, 'a');
    program.insert(at, "\x1b[m");
    std::string shown = "\x1b[0;37;40m" + std::string(24, 'a');
    shown.insert(10 + at, "\x1b[0;37;40m");
    EXPECT_EQ(converted(Colors::Console, {program}), shown) << at;
  }
}

}  // namespace
}  // namespace sjis_term
