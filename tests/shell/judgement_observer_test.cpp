// SPDX-License-Identifier: MIT
// The judgement observer: told of every entry run and of the record judged,
// before its screen is drawn, while the program's bytes stay those of the
// recorded sessions.
#include "judgement/judgement_observer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program.hpp"
#include "support/fixtures.hpp"
#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji {
namespace {

// Writes down each event and the bytes that had reached the sink by then.
class RecordingObserver : public JudgementObserver {
 public:
  explicit RecordingObserver(const StringSink& sink) : sink_(sink) {}

  void entry_started() override { events.push_back("started at " + at()); }
  void judged(const Entry& entry) override {
    events.push_back(std::string(entry.sex == Sex::Boy ? "boy " : "girl ") +
                     std::to_string(entry.age) + " " + std::to_string(entry.height) + " " +
                     std::to_string(entry.weight) + " at " + at());
  }

  std::vector<std::string> events;

 private:
  std::string at() const { return std::to_string(sink_.text.size()); }
  const StringSink& sink_;
};

// Returns the offset in bytes of the n-th (from 1) screen clear of output.
std::size_t nth_clear(const std::string& output, int n) {
  std::size_t at = std::string::npos;
  for (int i = 0; i < n; ++i) at = output.find("\x1b[2J", at + 1);
  return at;
}

TEST(JudgementObserver, IsToldOfEachRunAndRecordWithoutChangingAByte) {
  struct Case {
    const char* session;
    // The events, each with the screen clear (counted from 1) it comes before:
    // a run clears for its questions, the announcement, the echo and the result.
    std::vector<std::pair<std::string, int>> events;
  };
  const Case cases[] = {
      {"result-too-heavy", {{"started", 2}, {"boy 3 116.000000 26.700000", 5}}},
      {"result-not-judged", {{"started", 2}, {"boy 1 117.500000 2.000000", 5}}},
      {"girl-standard", {{"started", 2}, {"girl 2 85.500000 11.300000", 5}}},
      {"entry-two-runs",
       {{"started", 2},
        {"boy 3 116.000000 26.700000", 5},
        {"started", 7},
        {"girl 4 95.500000 14.000000", 10}}},
      {"menu", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session);
    StringSource source(test::session_keys(c.session));
    StringSink sink;
    Console console(sink);
    Keyboard keyboard(source, console);
    RecordingObserver observer(sink);
    EXPECT_EQ(run_program(console, keyboard, &observer), 0);
    EXPECT_EQ(sink.text, test::session_bytes(c.session));
    ASSERT_EQ(observer.events.size(), c.events.size());
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      // Told after the screen before, and before anything of the screen it precedes.
      const auto& [text, clear] = c.events[i];
      const std::size_t before = nth_clear(sink.text, clear - 1);
      const std::size_t next = nth_clear(sink.text, clear);
      ASSERT_NE(next, std::string::npos);
      const std::string& event = observer.events[i];
      const std::size_t split = event.rfind(" at ");
      EXPECT_EQ(event.substr(0, split), text);
      const std::size_t offset = std::stoul(event.substr(split + 4));
      EXPECT_GT(offset, before);
      EXPECT_LE(offset, next);
    }
  }
}

}  // namespace
}  // namespace yoji
