// SPDX-License-Identifier: MIT
#include "terminal/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>

namespace yoji {
namespace {

// Feeds keys one by one to a LineEditor and checks the Edit returned for each, which tells a
// caller what to echo or erase, together with the line held so far. start() opens an empty line;
// after Return the editor takes no more keys until start() is called again. The small helpers
// build the keys, so no input or terminal is involved.
Key ch(char c) {
  return Key{KeyKind::Char, {static_cast<std::uint8_t>(c), 0}};
}
Key wide(std::uint8_t lead, std::uint8_t trail) {
  return Key{KeyKind::DoubleByte, {lead, trail}};
}
const Key kBackspace{KeyKind::Backspace, {0, 0}};
const Key kLeft{KeyKind::Left, {0, 0}};
const Key kReturn{KeyKind::Return, {'\r', 0}};

TEST(LineEditor, InsertsAndEndsAtReturn) {
  LineEditor editor;
  editor.start();
  Edit e = editor.feed(ch('7'));
  EXPECT_EQ(e.kind, Edit::Kind::Inserted);
  EXPECT_EQ(e.text, "7");
  e = editor.feed(wide(0x82, 0x4F));
  EXPECT_EQ(e.kind, Edit::Kind::Inserted);
  EXPECT_EQ(e.text, "\x82\x4f");
  EXPECT_EQ(editor.feed(Key{KeyKind::Ignored, {0, 0}}).kind, Edit::Kind::None);
  EXPECT_FALSE(editor.done());
  EXPECT_EQ(editor.feed(kReturn).kind, Edit::Kind::Ended);
  EXPECT_TRUE(editor.done());
  // The finished line stays readable after Return; the start() further down is what empties it.
  EXPECT_EQ(editor.line(), "7\x82\x4f");
  EXPECT_EQ(editor.feed(ch('x')).kind, Edit::Kind::None);  // the line is done
  editor.start();
  EXPECT_EQ(editor.line(), "");
}

TEST(LineEditor, BackspaceAndLeftRemoveWholeCharacters) {
  LineEditor editor;
  editor.start();
  editor.feed(ch('1'));
  editor.feed(wide(0x82, 0x50));
  // A trail byte that looks like a lead byte must not confuse the scan.
  editor.feed(wide(0x81, 0x81));
  // The bytes are now 31 82 50 81 81. The last byte alone could pass for a lead byte, yet both 81s
  // must go together, which clears two columns.
  Edit e = editor.feed(kBackspace);
  EXPECT_EQ(e.kind, Edit::Kind::Erased);
  EXPECT_EQ(e.columns, 2);
  EXPECT_EQ(editor.line(), "1\x82\x50");
  // Left erases like Backspace; it does not move within the line.
  e = editor.feed(kLeft);
  EXPECT_EQ(e.columns, 2);
  EXPECT_EQ(editor.line(), "1");
  e = editor.feed(kBackspace);
  EXPECT_EQ(e.columns, 1);
  EXPECT_EQ(editor.line(), "");
  EXPECT_EQ(editor.feed(kBackspace).kind, Edit::Kind::None);  // nothing left to remove
}

TEST(LineEditor, HoldsAtMost124Bytes) {
  LineEditor editor;
  editor.start();
  // 123 single bytes leave the line one short of its limit.
  for (int i = 0; i < 123; ++i) ASSERT_EQ(editor.feed(ch('a')).kind, Edit::Kind::Inserted);
  // One byte left: a double-byte character does not fit, a single byte does.
  EXPECT_EQ(editor.feed(wide(0x82, 0x50)).kind, Edit::Kind::Refused);
  EXPECT_EQ(editor.feed(ch('b')).kind, Edit::Kind::Inserted);
  EXPECT_EQ(editor.feed(ch('c')).kind, Edit::Kind::Refused);
  // A refused key leaves the line untouched: neither half of the double-byte character nor the 'c'
  // got in.
  EXPECT_EQ(editor.line().size(), 124u);
  EXPECT_EQ(editor.line().back(), 'b');
  editor.feed(kBackspace);
  EXPECT_EQ(editor.feed(wide(0x82, 0x50)).kind, Edit::Kind::Refused);  // 123 + 2 > 124
  // The limit counts bytes, not characters, so two single bytes have to go before one double-byte
  // character fits.
  editor.feed(kBackspace);
  EXPECT_EQ(editor.feed(wide(0x82, 0x50)).kind, Edit::Kind::Inserted);  // 122 + 2
  EXPECT_EQ(editor.line().size(), 124u);
}

}  // namespace
}  // namespace yoji
