// SPDX-License-Identifier: MIT
// The one splitter of Shift-JIS bytes: every kind of piece, and a stream
// split anywhere gives the same pieces.
#include "codec/sjis_splitter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yoji::sjis {
namespace {

// Returns the pieces of bytes as text: one letter per piece and its bytes in hex.
std::string pieces_of(const std::vector<std::string>& parts) {
  SjisSplitter splitter;
  std::string out;
  const auto take = [&](const Split& s) {
    static constexpr char kLetters[] = "SKPBUH";
    char text[16];
    std::snprintf(text, sizeof text, "%c%02X%02X ", kLetters[static_cast<int>(s.piece)], s.first,
                  s.second);
    out += text;
  };
  for (const std::string& part : parts) splitter.split(part, take);
  splitter.finish(take);
  return out;
}

TEST(SjisSplitter, SplitsEveryKindOfPiece) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string pieces;
  };
  const Case cases[] = {
      {"ASCII and a control byte", "A\x1b", "S4100 S1B00 "},
      {"half-width katakana", "\xb1", "KB100 "},
      {"a pair", "\x81\x99", "P8199 "},
      {"a lead byte with a byte that cannot end it", "\x81\x0d", "B8100 S0D00 "},
      {"undefined bytes", "\x80\xa0\xfd", "U8000 UA000 UFD00 "},
      {"a lead byte at the end of the stream", "A\x82", "S4100 B8200 "},
      {"a lead byte as the trail", "\x81\x81\x40", "P8181 S4000 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pieces_of({c.bytes}), c.pieces) << c.what;
    // The same wherever the stream is split in two.
    for (std::size_t at = 1; at < c.bytes.size(); ++at) {
      EXPECT_EQ(pieces_of({c.bytes.substr(0, at), c.bytes.substr(at)}), c.pieces)
          << c.what << " split at " << at;
    }
  }
}

TEST(SjisSplitter, SplitAtGivesEachPiecesLength) {
  EXPECT_EQ(split_at("\x88\x9f").length, 2u);
  EXPECT_EQ(split_at("\x88").piece, Piece::Held);
  EXPECT_EQ(split_at("\x88\x7f").piece, Piece::BrokenPair);
  EXPECT_EQ(split_at("\x88\x7f").length, 1u);
}

}  // namespace
}  // namespace yoji::sjis
