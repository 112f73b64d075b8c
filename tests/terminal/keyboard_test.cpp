// SPDX-License-Identifier: MIT
// The keyboard: single keys, typed lines, the echo on a terminal.
#include "terminal/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_keyboard.hpp"

namespace yoji {
namespace {

const std::string E = "\x1b";

using Fixture = test::ScriptedKeyboard;

TEST(ReadLine, TakesTheBufferUpToItsEnd) {
  Fixture f("12.5ab\rxyz\n");
  EXPECT_EQ(f.keyboard.read_line(5), "12.5a");
  EXPECT_EQ(f.keyboard.input_buffer(), "b\r\n");
  // The rest is handed out key by key, at once and without echo.
  EXPECT_EQ(f.keyboard.read_key(), 'b');
  EXPECT_EQ(f.keyboard.read_key(), '\r');
  EXPECT_EQ(f.keyboard.read_key(), '\n');
  EXPECT_EQ(f.output(), "\n");  // only the LF after the typed line
  // The buffer is empty: the next read types a new line.
  EXPECT_EQ(f.keyboard.read_line(0), "xyz");
  EXPECT_EQ(f.keyboard.input_buffer(), "");
}

TEST(ReadLine, StopsAtMaxAndTakesCrLfRightAfterIt) {
  Fixture f("12\r");
  EXPECT_EQ(f.keyboard.read_line(2), "12");
  EXPECT_EQ(f.keyboard.input_buffer(), "");
}

TEST(ReadLine, EndsAtCrLfOrCrLf) {
  // CR LF is one line end; CR and LF alone are each one.
  Fixture f("a\r\nb\nc\rd\r\r\n");
  EXPECT_EQ(f.keyboard.read_line(0), "a");
  EXPECT_EQ(f.keyboard.read_line(0), "b");
  EXPECT_EQ(f.keyboard.read_line(0), "c");
  EXPECT_EQ(f.keyboard.read_line(0), "d");
  EXPECT_EQ(f.keyboard.read_line(0), "");
  EXPECT_THROW(f.keyboard.read_line(0), EndOfInput);
}

TEST(ReadLine, EditsTheLineBeforeItEnds) {
  Fixture f(
      "7\x82\x50\x08"
      "1\x1b[D0\x1b[C.5\r");
  EXPECT_EQ(f.keyboard.read_line(0), "70.5");
}

TEST(ReadKey, ReadsEveryByteAsAKey) {
  Fixture f("1\x1b[D\x82\x50");
  for (int expected : {0x31, 0x1B, 0x5B, 0x44, 0x82, 0x50})
    EXPECT_EQ(f.keyboard.read_key(), expected);
  EXPECT_THROW(f.keyboard.read_key(), EndOfInput);
  EXPECT_EQ(f.output(), "");
}

TEST(ReadKey, ALoneLfFromAPipeIsReturn) {
  // Not the LF of a CR LF, nor an LF left in the input buffer.
  Fixture f("\na\n\r\n\n1.5x\r");
  for (int expected : {13, 0x61, 13, 13, 10, 13}) EXPECT_EQ(f.keyboard.read_key(), expected);
  EXPECT_EQ(f.keyboard.read_line(3), "1.5");
  for (int expected : {0x78, 13, 10}) EXPECT_EQ(f.keyboard.read_key(), expected);
  EXPECT_THROW(f.keyboard.read_key(), EndOfInput);
}

TEST(ReadKey, OnATerminalASequenceOrADoubleByteCharacterIsOneKey) {
  // Each key gives its first byte: F5, Up, SS3 F1, a full-width 1, Alt-x, then plain keys.
  Fixture f("\x1b[15~\x1b[A\x1bOP\x82\x50\x1bx1\x82\r", true);
  for (int expected : {0x1B, 0x1B, 0x1B, 0x82, 0x1B, 0x31, 0x82, 13}) {
    EXPECT_EQ(f.keyboard.read_key(), expected);
  }
  EXPECT_THROW(f.keyboard.read_key(), EndOfInput);
  EXPECT_EQ(f.output(), "1\r");
}

TEST(FlushKeyboard, EmptiesTheBufferButKeepsScriptedKeys) {
  Fixture f("1 x\r2");
  EXPECT_EQ(f.keyboard.read_line(2), "1 ");
  f.keyboard.flush_keyboard();
  EXPECT_EQ(f.keyboard.input_buffer(), "");
  EXPECT_EQ(f.keyboard.read_key(), '2');
}

TEST(FlushKeyboard, DiscardsKeysTypedAheadOnATerminal) {
  Fixture f("abc", true);
  f.keyboard.flush_keyboard();
  EXPECT_THROW(f.keyboard.read_key(), EndOfInput);
}

TEST(Echo, TerminalKeysAreEchoedAsTheConsoleWould) {
  Fixture f("3\r\x07\xb1\x82\x50\x1b[A", true);
  for (int i = 0; i < 6; ++i) f.keyboard.read_key();
  // Printable characters and Return; no control byte, sequence or double-byte key.
  EXPECT_EQ(f.output(), "3\r\xb1");
}

TEST(Echo, TheLineEditorEchoesAndErases) {
  Fixture f(
      "1\x82\x50\x08"
      "2\x1b[D\x1b[A3\r",
      true);
  EXPECT_EQ(f.keyboard.read_line(0), "13");
  EXPECT_EQ(f.output(),
            "1\x82\x50\x08 \x08\x08 \x08"
            "2\x08 \x08"
            "3\r\n");
}

TEST(Echo, ALineTooLongRingsTheBell) {
  Fixture f(std::string(125, '9') + "\r", true);
  EXPECT_EQ(f.keyboard.read_line(0), std::string(124, '9'));
  EXPECT_EQ(f.output(), std::string(124, '9') + "\x07\r\n");
}

TEST(Keyboard, FlushesOutputBeforeEveryWait) {
  StringSource source("1");
  struct CountingSink : OutputSink {
    void write(std::string_view bytes) override { writes.emplace_back(bytes); }
    std::vector<std::string> writes;
  } sink;
  Console console(sink);
  Keyboard keyboard(source, console);
  console.clear_screen();
  keyboard.read_key();
  console.beep();
  EXPECT_THROW(keyboard.read_key(), EndOfInput);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{E + "[2J", "\x07"}));
}

}  // namespace
}  // namespace yoji
