// SPDX-License-Identifier: MIT
#include "front_ends/windows/console_front_end.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "codec/utf16.hpp"
#include "host_terminal/screen_decoder.hpp"
#include "shell/program.hpp"
#include "support/string_io.hpp"
#include "windows/fake_console.hpp"

namespace yoji::windows {
namespace {

using test::FakeConsole;
using test::InputBatch;
using test::ProcessExit;
using test::typed;

ConsoleSession* g_session = nullptr;

void remember_session(ConsoleSession& session) {
  g_session = &session;
}

// Runs the program as the Windows main does, on console; returns the exit code.
int run(FakeConsole& console) {
  console.on_control_event = [] { g_session->end(0); };
  try {
    run_console_program(console, remember_session);
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
}

InputBatch ahead(InputBatch batch) {
  batch.typed_ahead = true;
  return batch;
}

InputBatch control_event() {
  InputBatch batch;
  batch.control_event = true;
  return batch;
}

struct ExitCase {
  const char* what;
  std::deque<InputBatch> input;
  std::size_t writes_before_failure = SIZE_MAX;
  int code = 0;
};

TEST(ConsoleFrontEnd, EveryWayOutEndsAsItShouldAndRestoresTheConsole) {
  const ExitCase cases[] = {
      {"the normal end", {typed(u"0"), typed(u"m")}},
      {"the end of input", {typed(u"2"), typed(u"1\r")}},
      {"Ctrl-C in a field", {typed(u"2"), typed(u"1"), typed(u"\x03")}},
      {"Ctrl-C typed ahead of a field", {typed(u"2"), ahead(typed(u"\x03")), typed(u"1\r")}},
      {"Ctrl-Break, closing the window, logoff, shutdown (the control handler)",
       {typed(u"1"), control_event(), typed(u"m")}},
      {"a write error", {typed(u"1"), typed(u"m"), typed(u"0"), typed(u"m")}, 4, 1},
  };
  for (const ExitCase& c : cases) {
    FakeConsole console;
    console.state.output_code_page = 65001;
    const ConsoleState found = console.state;
    console.input = c.input;
    console.writes_before_failure = c.writes_before_failure;
    EXPECT_EQ(run(console), c.code) << c.what;
    EXPECT_EQ(console.state, found) << c.what;
    ASSERT_FALSE(console.states_at_reads.empty()) << c.what;
    const ConsoleState& running = console.states_at_reads.back();
    EXPECT_EQ(running.input_mode, program_input_mode(*found.input_mode)) << c.what;
    EXPECT_EQ(running.output_mode, program_output_mode(*found.output_mode)) << c.what;
  }
}

TEST(ConsoleFrontEnd, CtrlCEndsAsTheEndOfInputDoesWritingNothingMore) {
  FakeConsole broken;
  broken.input = {typed(u"2"), typed(u"1"), typed(u"\x03"), typed(u"\r")};
  FakeConsole ended;
  ended.input = {typed(u"2"), typed(u"1")};
  EXPECT_EQ(run(broken), 0);
  EXPECT_EQ(run(ended), 0);
  EXPECT_EQ(broken.text_writes, ended.text_writes);
}

// A terminal whose user types only when the program waits: nothing is typed ahead.
class PatientTerminal : public InputSource {
 public:
  explicit PatientTerminal(std::string keys) : keys_(std::move(keys)) {}
  ReadResult read_byte(int) override {
    if (next_ == keys_.size()) return {ReadResult::Kind::End};
    return {ReadResult::Kind::Byte, static_cast<std::uint8_t>(keys_[next_++])};
  }
  bool is_terminal() const override { return true; }
  void discard_typed_ahead() override {}

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

// Keeps each write apart.
class WriteLog : public OutputSink {
 public:
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::vector<std::string> writes;
};

// Returns the console text of the program's bytes, as a narrow console shows them.
std::u16string shown(const std::string& bytes, sjis::ScreenDecoder& decoder,
                     sjis::Utf8ToUtf16& utf16) {
  std::string utf8;
  decoder.feed(bytes, utf8);
  std::u16string text(sjis::Utf8ToUtf16::max_output(utf8.size()), u'\0');
  text.resize(utf16.convert(utf8, text.data()));
  return text;
}

TEST(ConsoleFrontEnd, ARunOnTheConsoleIsTheRunOnALinuxTerminal) {
  // A full run: the age typed as "4", ← and "3"; the weight as a full-width
  // digit, Backspace and "14".
  FakeConsole console;
  console.input = {typed(u"2"),      typed(u"1\r"), typed(u"4"),  test::left_key(), typed(u"3\r"),
                   typed(u"95.5\r"), typed(u"１"),  typed(u"\b"), typed(u"14\r"),   typed(u" "),
                   typed(u" "),      typed(u"\r"),  typed(u"0"),  typed(u"m")};
  EXPECT_EQ(run(console), 0);

  PatientTerminal keys("21\r4\x1b[D3\r95.5\r\x82\x50\b14\r  \r0m");
  WriteLog linux_writes;
  run_program(keys, linux_writes);

  // The probe and its erasure first, then one console write per write of the program.
  ASSERT_EQ(console.text_writes.size(), linux_writes.writes.size() + 2);
  EXPECT_EQ(console.text_writes[0], u"\r☆\x1b[6n");
  EXPECT_EQ(console.text_writes[1], u"\r\x1b[K");
  sjis::ScreenDecoder decoder(sjis::Ambiguous::Narrow);
  sjis::Utf8ToUtf16 utf16;
  for (std::size_t i = 0; i < linux_writes.writes.size(); ++i) {
    EXPECT_EQ(console.text_writes[i + 2], shown(linux_writes.writes[i], decoder, utf16))
        << "write " << i;
  }
  // The echo of the full-width digit, and its erasure: two columns.
  EXPECT_NE(console.text().find(u"１"), std::u16string::npos);
  EXPECT_NE(console.text().find(u"\b \b\b \b"), std::u16string::npos);
}

TEST(ConsoleFrontEnd, FromAPipeToAPipeTheBytesAreThoseOfTheProgram) {
  const std::string keys = "21\r3\r95.5\r14\r  \r0m";
  FakeConsole console = test::pipes();
  console.file_input = keys;
  EXPECT_EQ(run(console), 0);
  EXPECT_EQ(console.mode_changes, 0);
  EXPECT_TRUE(console.text_writes.empty());

  StringSource source(keys);
  WriteLog linux_writes;
  run_program(source, linux_writes);
  EXPECT_EQ(console.byte_writes, linux_writes.writes);
}

struct SizeCase {
  const char* what;
  ConsoleSize size;
  bool owns;
  bool can_enlarge;
  ConsoleSize after;
  bool says_so;
};

TEST(ConsoleFrontEnd, MakesTheWindowAtLeast80By24OrSaysItNeedsIt) {
  const SizeCase cases[] = {
      {"large enough", {80, 24}, true, true, {80, 24}, false},
      {"larger", {120, 30}, false, true, {120, 30}, false},
      {"its own console, too narrow", {60, 30}, true, true, {80, 30}, false},
      {"its own console, too low", {100, 20}, true, true, {100, 24}, false},
      {"its own console, which Windows does not enlarge", {60, 20}, true, false, {60, 20}, true},
      {"a shell's console, not the program's to resize", {60, 20}, false, true, {60, 20}, true},
  };
  for (const SizeCase& c : cases) {
    FakeConsole console;
    console.size = c.size;
    console.owns = c.owns;
    console.can_enlarge = c.can_enlarge;
    // The key after the message, then the menu's "0" and the afterword's "m".
    console.input = {typed(u"x"), typed(u"0"), typed(u"m")};
    ConsoleSession session(console);
    ConsoleInput input(console, true);
    ensure_screen_size(console, session, input);
    EXPECT_EQ(console.size.columns, c.after.columns) << c.what;
    EXPECT_EQ(console.size.rows, c.after.rows) << c.what;
    const bool said = console.text().find(u"80×24") != std::u16string::npos &&
                      console.text().find(u"80x24") != std::u16string::npos;
    EXPECT_EQ(said, c.says_so) << c.what;
    // Only the message waits for a key.
    EXPECT_EQ(input.read_byte(-1).byte, c.says_so ? '0' : 'x') << c.what;
  }
}

TEST(ConsoleFrontEnd, CtrlCAtTheSizeMessageEndsTheProgram) {
  FakeConsole console;
  console.size = {60, 20};
  const ConsoleState found = console.state;
  console.input = {typed(u"\x03"), typed(u"0"), typed(u"m")};
  EXPECT_EQ(run(console), 0);
  EXPECT_EQ(console.state, found);
  EXPECT_EQ(console.text().find(u"\x1b[2J"), std::u16string::npos);  // no screen drawn
}

struct ProbeCase {
  const char* what;
  std::optional<int> column;
  sjis::Ambiguous ambiguous;
};

TEST(ConsoleFrontEnd, AsksTheConsoleHowWideItShowsAmbiguousCharacters) {
  const ProbeCase cases[] = {
      {"☆ took two cells", 3, sjis::Ambiguous::Wide},
      {"☆ took one cell", 2, sjis::Ambiguous::Narrow},
      {"no answer", std::nullopt, sjis::Ambiguous::Narrow},
  };
  for (const ProbeCase& c : cases) {
    FakeConsole console;
    console.probe_answer_column = c.column;
    console.input = {ahead(typed(u"2")), typed(u"1")};  // "2" typed before the answer
    ConsoleSession session(console);
    ConsoleInput input(console, true);
    EXPECT_EQ(start_console(console, session, input), c.ambiguous) << c.what;
    EXPECT_EQ(console.text(), u"\r☆\x1b[6n\r\x1b[K") << c.what;
    // The keys typed meanwhile are the program's; the answer is not.
    EXPECT_EQ(input.read_byte(-1).byte, '2') << c.what;
  }
}

TEST(ConsoleFrontEnd, ProbesOnlyAConsoleItCanReadTheAnswerFrom) {
  FakeConsole keys_from_a_pipe;
  keys_from_a_pipe.state.input_mode = std::nullopt;
  keys_from_a_pipe.probe_answer_column = 3;
  ConsoleSession session(keys_from_a_pipe);
  ConsoleInput input(keys_from_a_pipe, false);
  EXPECT_EQ(start_console(keys_from_a_pipe, session, input), sjis::Ambiguous::Narrow);
  EXPECT_TRUE(keys_from_a_pipe.text_writes.empty());

  FakeConsole screens_to_a_pipe;
  screens_to_a_pipe.state.output_mode = std::nullopt;
  ConsoleSession pipe_session(screens_to_a_pipe);
  ConsoleInput console_input(screens_to_a_pipe, true);
  EXPECT_EQ(start_console(screens_to_a_pipe, pipe_session, console_input), std::nullopt);
  EXPECT_TRUE(screens_to_a_pipe.text_writes.empty());
}

}  // namespace
}  // namespace yoji::windows
