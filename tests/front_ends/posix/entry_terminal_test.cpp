// SPDX-License-Identifier: MIT
// An entry run on a pseudo-terminal: the line editor's echo in a field and
// the stored answer in the data echo.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "codec/sjis.hpp"
#include "support/pty_harness.hpp"

namespace yoji {
namespace {

// The program on a pseudo-terminal, read from front to back.
class Session {
 public:
  Session() : program_({YOJI_PROGRAM}) {}

  // Returns true once needle appears after everything found so far.
  bool wait_for(std::string_view needle) {
    if (!program_.wait_for(needle, seen_)) return false;
    seen_ = program_.output().find(needle, seen_) + needle.size();
    return true;
  }

  // Returns true once the field is ready for keys (its blanks, the bell and
  // the before-entry sequence are out), then types keys into it.
  bool type_into(int row, int column, int width, std::string_view keys) {
    const std::string at = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    if (!wait_for(at + std::string(static_cast<std::size_t>(width), ' ') + at + "\a\x1b[?25h"))
      return false;
    program_.send(keys);
    return true;
  }

  test::PtyProgram& program() { return program_; }

 private:
  test::PtyProgram program_;
  std::size_t seen_ = 0;
};

TEST(EntryTerminal, HeightTypedWithBackspaceAndLeftIsEchoedAndStored) {
  Session session;
  ASSERT_TRUE(session.program().started());
  ASSERT_TRUE(session.wait_for(sj<u8" 作業番号を入力して下さい。 ">));
  session.program().send("2");
  ASSERT_TRUE(session.type_into(19, 48, 1, "1\r"));
  ASSERT_TRUE(session.type_into(17, 50, 1, "3\r"));
  // 1009, Backspace, x, Left, .5, Return: the line is 100.5. Each erase is
  // Backspace, blank, Backspace; Return comes back as CR.
  ASSERT_TRUE(session.type_into(19, 48, 5, "1009\x7fx\x1b[D.5\r"));
  ASSERT_TRUE(session.wait_for("1009\b \bx\b \b.5\r"));
  ASSERT_TRUE(session.type_into(17, 50, 4, "14\r"));
  ASSERT_TRUE(session.wait_for(sj<u8"RET して下さい。">));
  session.program().send("a");
  ASSERT_TRUE(session.wait_for(std::string(sj<u8"[身長">) + "100.5cm"));
  session.program().send("b");
  ASSERT_TRUE(session.wait_for(sj<u8"kgは標準体重にあります。">));
  session.program().send("\x03");
  session.program().wait_exit();
}

}  // namespace
}  // namespace yoji
