// SPDX-License-Identifier: MIT
// The expected screens of the page's browser test, on a terminal: the
// program through sjis-term on a pseudo-terminal, read through libvterm (a
// narrow terminal, as xterm.js is), goes through the runs of
// tests/screens/*.steps and shows tests/screens/<screen>.txt after each
// step. The browser test drives the page through the same steps to the same
// files, so the page and the terminal agree.
//
// YOJI_WRITE_SCREENS=1 writes the screens of tests/screens/echoed/ (a key
// echoed as on a terminal: no piped session records them) instead of
// checking them, each once the program has been quiet for a while; for new
// steps, and to be read before committing. The other screens are recorded
// from sessions (tests/sessions/README.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sjis-term/outer_terminal.hpp"

namespace {

using sjis_term::test::OuterTerminal;

const std::string kScreens = std::string(YOJI_SOURCE_DIR) + "/tests/screens/";

struct Step {
  std::string screen;
  std::vector<std::string> keys;
};

// Returns the steps of tests/screens/<run>.steps.
std::vector<Step> read_steps(const std::string& run) {
  std::ifstream in(kScreens + run + ".steps");
  std::vector<Step> steps;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    Step step{line.substr(0, colon), {}};
    std::istringstream keys(line.substr(colon + 1));
    for (std::string key; keys >> key;) step.keys.push_back(key);
    steps.push_back(step);
  }
  return steps;
}

// Returns the bytes a terminal sends for a key of the steps files.
std::string key_bytes(const std::string& key) {
  static const std::map<std::string, std::string> named = {
      {"Enter", "\r"},         {"Return", "\r"}, {"Backspace", "\x7f"}, {"BS", "\x7f"},
      {"ArrowLeft", "\x1b[D"}, {"←", "\x1b[D"},  {"Space", " "},
  };
  const auto it = named.find(key);
  if (it != named.end()) return it->second;
  EXPECT_EQ(key.size(), 1u) << "no such key: " << key;
  return key;
}

// Returns the 24 rows, blanks at the end of each taken off.
std::vector<std::string> rows(const OuterTerminal& t) {
  std::vector<std::string> r;
  for (int row = 1; row <= 24; ++row) {
    std::string text = t.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    r.push_back(text);
  }
  return r;
}

std::vector<std::string> read_screen(const std::string& name) {
  std::ifstream in(kScreens + name + ".txt");
  std::vector<std::string> r;
  for (std::string line; std::getline(in, line);) r.push_back(line);
  return r;
}

std::string show(const std::vector<std::string>& screen) {
  std::string s;
  for (const auto& line : screen) s += "|" + line + "\n";
  return s;
}

void run(const std::string& name) {
  const auto steps = read_steps(name);
  ASSERT_FALSE(steps.empty());
  const bool write = std::getenv("YOJI_WRITE_SCREENS") != nullptr;
  OuterTerminal t({SJIS_TERM, YOJI_PROGRAM});
  ASSERT_TRUE(t.started());
  for (const auto& step : steps) {
    SCOPED_TRACE("the screen " + step.screen + " after the keys of its step");
    for (const auto& key : step.keys) t.type(key_bytes(key));
    if (write && step.screen.rfind("echoed/", 0) == 0) {
      // Quiet for half a second: the screen is complete.
      std::string before;
      do {
        before = t.received();
        t.wait_until([] { return false; }, std::chrono::milliseconds(500));
      } while (t.received() != before);
      std::ofstream out(kScreens + step.screen + ".txt");
      for (const auto& line : rows(t)) out << line << "\n";
      continue;
    }
    const auto expected = read_screen(step.screen);
    ASSERT_EQ(expected.size(), 24u) << step.screen << ".txt";
    if (!t.wait_until([&] { return rows(t) == expected; })) {
      FAIL() << "expected:\n" << show(expected) << "shown:\n" << show(rows(t));
    }
  }
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(ExpectedScreens, AKeyboardRun) {
  run("keyboard-run");
}
TEST(ExpectedScreens, AKeypadRun) {
  run("keypad-run");
}

}  // namespace
