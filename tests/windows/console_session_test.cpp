// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_session.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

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

// A console without virtual-terminal processing: the message in its output
// code page, the state as found, and the exit code 1.
TEST(ConsoleSession, SaysWhatWindowsItNeedsWhereTheConsoleHasNoVirtualTerminal) {
  struct Case {
    std::uint32_t code_page;
    std::string_view message;
  };
  const Case cases[] = {
      {932,
       "Windows 10 \x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93 1809 "
       "\x88\xc8\x8d\x7e\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7\x81\x42 / "
       "Windows 10 version 1809 or later is needed.\r\n"},
      {65001,
       "Windows 10 \xe3\x83\x90\xe3\x83\xbc\xe3\x82\xb8\xe3\x83\xa7\xe3\x83\xb3 1809 "
       "\xe4\xbb\xa5\xe9\x99\x8d\xe3\x81\x8c\xe5\xbf\x85\xe8\xa6\x81\xe3\x81\xa7"
       "\xe3\x81\x99\xe3\x80\x82 / Windows 10 version 1809 or later is needed.\r\n"},
      {437, "Windows 10 version 1809 or later is needed.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    FakeConsole console;
    console.refuses_virtual_terminal_processing = true;
    console.state.output_code_page = c.code_page;
    const ConsoleState found = console.state;
    std::optional<int> exit_code;
    try {
      ConsoleSession session(console);
    } catch (const test::ProcessExit& exit) {
      exit_code = exit.code;
    }
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(console.state, found);
    ASSERT_EQ(console.byte_writes.size(), 1u);
    EXPECT_EQ(console.byte_writes[0], c.message);
    EXPECT_TRUE(console.text_writes.empty());
  }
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
