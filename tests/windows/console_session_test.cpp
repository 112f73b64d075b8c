// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_session.hpp"

#include <gtest/gtest.h>

#include "windows/fake_console.hpp"

namespace yoji::windows {
namespace {

using test::FakeConsole;

TEST(ConsoleSession, SetsTheProgramsModesAndKeepsTheOtherBits) {
  FakeConsole console;
  const ConsoleState found = console.state;
  {
    ConsoleSession session(console);
    EXPECT_TRUE(session.input_is_console());
    EXPECT_TRUE(session.output_is_console());
    EXPECT_EQ(session.saved(), found);
    const std::uint32_t in = *console.state.input_mode;
    EXPECT_EQ(in & (kLineInput | kEchoInput | kProcessedInput), 0u);
    EXPECT_EQ(in & kVirtualTerminalInput, kVirtualTerminalInput);
    EXPECT_EQ(in & ~(kLineInput | kEchoInput | kProcessedInput | kVirtualTerminalInput),
              test::kNewInputMode & ~(kLineInput | kEchoInput | kProcessedInput));
    EXPECT_EQ(*console.state.output_mode,
              test::kNewOutputMode | kProcessedOutput | kVirtualTerminalProcessing);
  }
  EXPECT_EQ(console.state, found);
}

TEST(ConsoleSession, DoesWithoutVirtualTerminalInputWhereTheConsoleHasNone) {
  FakeConsole console;
  console.refuses_virtual_terminal_input = true;
  ConsoleSession session(console);
  EXPECT_EQ(*console.state.input_mode,
            program_input_mode(test::kNewInputMode) & ~kVirtualTerminalInput);
}

TEST(ConsoleSession, LeavesPipesAndFilesAlone) {
  FakeConsole console = test::pipes();
  {
    ConsoleSession session(console);
    EXPECT_FALSE(session.input_is_console());
    EXPECT_FALSE(session.output_is_console());
  }
  EXPECT_EQ(console.mode_changes, 0);
}

TEST(ConsoleSession, RestoresOnceEvenWhenTheConsoleWasChangedSince) {
  FakeConsole console;
  console.state.output_code_page = 65001;
  const ConsoleState found = console.state;
  ConsoleSession session(console);
  console.state.output_code_page = 932;
  session.restore();
  EXPECT_EQ(console.state, found);
  // A later change, after the program's end, is not the program's to undo.
  console.state.input_mode = 0;
  session.restore();
  EXPECT_EQ(console.state.input_mode, 0u);
}

}  // namespace
}  // namespace yoji::windows
