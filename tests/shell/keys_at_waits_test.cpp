// SPDX-License-Identifier: MIT
// What one key does at every kind of wait of the program: a key sent by a
// terminal as an escape sequence or a double-byte character is one key there;
// scripted input is read byte by byte, and a lone LF ends a wait for Return.
#include <gtest/gtest.h>

#include <string>

#include "codec/sjis.hpp"
#include "shell/program.hpp"
#include "support/program_harness.hpp"

namespace yoji {
namespace {

// Keys typed on a terminal, each after the program waits for it: none is
// typed ahead, so none is discarded.
class TypedKeys : public InputSource {
 public:
  explicit TypedKeys(std::string keys) : source_(std::move(keys), true) {}
  ReadResult read_byte(int timeout_ms) override { return source_.read_byte(timeout_ms); }
  bool is_terminal() const override { return true; }
  void discard_typed_ahead() override {}

 private:
  StringSource source_;
};

// Returns everything the program writes for keys typed on a terminal.
std::string typed(const std::string& keys) {
  TypedKeys source(keys);
  StringSink sink;
  Console console(sink);
  Keyboard keyboard(source, console);
  run_program(console, keyboard);
  return sink.text;
}

// A wait of the program: the keys that lead to it and the keys that end the program from it.
struct Wait {
  const char* name;
  std::string before;
  std::string after;
  bool takes_characters;  // a field: a character is typed into it
};

const std::string kRun = "21\r3\r116.0\r26.7\r";
const Wait kWaits[] = {
    {"menu", "", "0m", false},
    {"preface", "1", "m0m", false},
    {"afterword", "0", "m", false},
    {"height field", "21\r3\r", "116.0\r26.7\r  \r0m", true},
    {"announcement", kRun, " \r0m", false},
    {"echo", kRun + " ", "\r0m", false},
    {"result", kRun + "  ", "\r0m", false},
};

TEST(KeysOnATerminal, ASequenceOrADoubleByteCharacterIsOneKeyAtEveryWait) {
  struct Key {
    const char* name;
    std::string bytes;
    bool is_character;
  };
  const Key keys[] = {
      {"F5", "\x1b[15~", false},
      {"Insert", "\x1b[2~", false},
      {"Up", "\x1b[A", false},
      {"Down", "\x1b[B", false},
      {"Right", "\x1b[C", false},
      {"F12", "\x1b[24~", false},
      {"Shift-F5", "\x1b[15;2~", false},
      {"F1 (SS3)", "\x1bOP", false},
      {"F1 on the Linux console", "\x1b[[A", false},
      {"keypad 1", "\x1bOq", false},
      {"full-width 1", "\x82\x50", true},
  };
  // Ctrl-A: one wrong key of one byte, which the console does not echo.
  const std::string one_wrong_key = "\x01";
  for (const Wait& wait : kWaits) {
    const std::string expected = typed(wait.before + one_wrong_key + wait.after);
    ASSERT_TRUE(expected.ends_with("\x1b[2J")) << "the keys lead through the " << wait.name;
    for (const Key& key : keys) {
      if (wait.takes_characters && key.is_character) continue;
      EXPECT_EQ(typed(wait.before + key.bytes + wait.after), expected)
          << key.name << " at the " << wait.name;
    }
  }
}

TEST(KeysOnATerminal, F5AtTheMenuIsOneBellAndOneRedrawWithoutEcho) {
  const std::string menu = test::menu_pass();
  EXPECT_TRUE(typed("\x1b[15~0m").starts_with(menu + "\a" + menu + "0"));
  EXPECT_TRUE(typed("\x82\x50"
                    "0m")
                  .starts_with(menu + "\a" + menu + "0"));
}

TEST(ScriptedKeys, EveryByteIsAKeyAsBefore) {
  // From a pipe F5 is five keys: ESC and "[" are wrong keys, "1" opens the preface.
  EXPECT_EQ(test::run_keys("\x1b[15~m0m").output, test::run_keys("\x01\x01"
                                                                 "1\x01\x01m0m")
                                                      .output);
}

TEST(ScriptedKeys, AScriptWithLfLineEndsWritesWhatItWritesWithCr) {
  const std::string scripts[] = {
      "21\n3\n116.0\n26.7\n  \n0m",
      "21\n3\n117.5\n2\n  \n0m",
      "21\n3\n116.0\n12.5ab\n  \n0m",
      "21\n3\n116.0\n26.7\n  \n22\n1\n100\n15\n  \n0m",
      "1\nm0\nm",
      "\n0m",
  };
  for (const std::string& lf : scripts) {
    std::string cr = lf;
    for (char& c : cr) c = c == '\n' ? '\r' : c;
    const test::Session with_lf = test::run_keys(lf);
    EXPECT_EQ(with_lf.output, test::run_keys(cr).output) << lf;
    EXPECT_EQ(with_lf.code, 0);
    EXPECT_TRUE(
        with_lf.output.ends_with(std::string(sj<u8" m と入力してＭＳ－ＤＯＳに戻る ">) + "\x1b[2J"))
        << "the script reaches the afterword and its end: " << lf;
  }
}

TEST(ScriptedKeys, AnLfRightAfterACrIsNoSecondReturn) {
  // CR LF at the result: the CR is Return, the LF a wrong key at the menu, as before.
  const test::Session crlf = test::run_keys(kRun + "  \r\n0m");
  EXPECT_EQ(crlf.output, test::run_keys(kRun + "  \r\x01"
                                               "0m")
                             .output);
}

}  // namespace
}  // namespace yoji
