// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_input.hpp"

#include <gtest/gtest.h>

#include <string>

#include "windows/fake_console.hpp"

namespace yoji::windows {
namespace {

using test::FakeConsole;
using test::InputBatch;
using test::typed;

struct KeyCase {
  const char* what;
  KeyEvent event;
  std::string bytes;
};

TEST(KeyBytes, AreThoseOfATerminalOnLinux) {
  const KeyCase cases[] = {
      {"a letter", {true, 1, 0x41, u'a'}, "a"},
      {"a key held down", {true, 3, 0x41, u'a'}, "aaa"},
      {"a key released", {false, 1, 0x41, u'a'}, ""},
      {"Return", {true, 1, 0x0D, u'\r'}, "\r"},
      {"Backspace", {true, 1, 0x08, u'\b'}, "\b"},
      {"Backspace as virtual-terminal input gives it", {true, 1, 0x08, u'\x7f'}, "\x7f"},
      {"Ctrl-C", {true, 1, 0x43, u'\x03'}, "\x03"},
      {"← without virtual-terminal input", {true, 1, kVkLeft, 0}, "\x1b[D"},
      {"← held down", {true, 2, kVkLeft, 0}, "\x1b[D\x1b[D"},
      {"Shift alone", {true, 1, 0x10, 0}, ""},
      {"a full-width digit", {true, 1, 0, u'１'}, "\x82\x50"},
      {"a kanji", {true, 1, 0, u'肥'}, "\x94\xec"},
      {"half-width katakana", {true, 1, 0, u'ｱ'}, "\xb1"},
      {"the yen sign, which Shift-JIS has as a double-byte character",
       {true, 1, 0, u'￥'},
       "\x81\x8f"},
      {"a character Shift-JIS does not have", {true, 1, 0, u'é'}, ""},
      {"half of a surrogate pair", {true, 1, 0, u'\xd83d'}, ""},
  };
  for (const KeyCase& c : cases) {
    std::string out;
    append_key_bytes(c.event, out);
    EXPECT_EQ(out, c.bytes) << c.what;
  }
}

// Returns the bytes read from input up to its end or a timeout.
std::string read_all(ConsoleInput& input, int timeout_ms = -1) {
  std::string bytes;
  for (;;) {
    const ReadResult r = input.read_byte(timeout_ms);
    if (r.kind != ReadResult::Kind::Byte) return bytes;
    bytes.push_back(static_cast<char>(r.byte));
  }
}

TEST(ConsoleInput, GivesTheKeysOfEveryReadInOrder) {
  FakeConsole console;
  console.input = {typed(u"2１"), test::left_key(), typed(u"\r")};
  ConsoleInput input(console, true);
  EXPECT_TRUE(input.is_terminal());
  EXPECT_EQ(read_all(input), "2\x82\x50\x1b[D\r");
}

TEST(ConsoleInput, CtrlCEndsTheInputAtOnceAndForGood) {
  FakeConsole console;
  console.input = {typed(u"1"),
                   typed(u"23\x03"
                         u"4"),
                   typed(u"5")};
  ConsoleInput input(console, true);
  EXPECT_EQ(input.read_byte(-1).byte, '1');
  // The keys read with Ctrl-C are not given, nor anything after.
  EXPECT_EQ(input.read_byte(-1).kind, ReadResult::Kind::End);
  EXPECT_EQ(input.read_byte(-1).kind, ReadResult::Kind::End);
}

TEST(ConsoleInput, DiscardDropsTheKeysTypedAheadButNotCtrlC) {
  FakeConsole console;
  InputBatch ahead = typed(u"99");
  ahead.typed_ahead = true;
  console.input = {ahead, typed(u"3")};
  ConsoleInput input(console, true);
  input.discard_typed_ahead();
  EXPECT_EQ(read_all(input), "3");

  InputBatch break_ahead = typed(u"9\x03");
  break_ahead.typed_ahead = true;
  console.input = {break_ahead, typed(u"3")};
  ConsoleInput broken(console, true);
  broken.discard_typed_ahead();
  EXPECT_EQ(broken.read_byte(-1).kind, ReadResult::Kind::End);
}

TEST(ConsoleInput, AWaitWithATimeoutEndsWithoutAKey) {
  FakeConsole console;
  InputBatch pause;
  pause.timeout = true;
  console.input = {typed(u"\x1b"), pause, typed(u"x")};
  ConsoleInput input(console, true);
  EXPECT_EQ(input.read_byte(-1).byte, 0x1b);
  EXPECT_EQ(input.read_byte(50).kind, ReadResult::Kind::Timeout);
  EXPECT_EQ(input.read_byte(50).byte, 'x');
}

TEST(ConsoleInput, KeyReleasesAloneDoNotEndAWait) {
  FakeConsole console;
  InputBatch releases;
  releases.events = {{false, 1, 0x41, u'a'}, {false, 1, 0x10, 0}};
  console.input = {releases, typed(u"b")};
  ConsoleInput input(console, true);
  EXPECT_EQ(input.read_byte(-1).byte, 'b');
}

TEST(ConsoleInput, FromAPipeKeysAreBytesAsTheyCome) {
  FakeConsole console = test::pipes();
  console.file_input = std::string("21\r\x03\x82\x50\x1b[D\r\n", 11);
  ConsoleInput input(console, false);
  EXPECT_FALSE(input.is_terminal());
  EXPECT_EQ(input.read_byte(-1).byte, '2');
  input.discard_typed_ahead();  // nothing typed ahead in a pipe
  EXPECT_EQ(read_all(input), std::string("1\r\x03\x82\x50\x1b[D\r\n", 10));
}

TEST(ConsoleInput, AFailedReadEndsTheInput) {
  FakeConsole console;  // no input: the read fails
  ConsoleInput input(console, true);
  EXPECT_EQ(input.read_byte(-1).kind, ReadResult::Kind::End);
}

}  // namespace
}  // namespace yoji::windows
