// SPDX-License-Identifier: MIT
// The main menu's keys. What the menu shows, and where the key's echo lands,
// is the recorded screen tests/screens/menu.txt and .attr; its bytes are
// tests/sessions/menu.sjis (both checked by sessions_test).
#include "shell/main_menu.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/program_harness.hpp"

namespace yoji {
namespace {

using test::menu_after_rejected_keys;
using test::run_keys;

TEST(MainMenu, RejectedKeysRingTheBellAndRedrawTheWholeMenu) {
  struct Case {
    std::string keys;
    int rejected;
  };
  // A full-width 1 is two bytes, each rejected.
  const Case cases[] = {
      {"", 0},     {"3", 1}, {"9", 1},  {"a", 1},  {"m", 1},  {"M", 1},
      {"\x1b", 1}, {" ", 1}, {"\r", 1}, {"\n", 1}, {"39", 2}, {"\x82\x50", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::escaped(c.keys));
    const auto r = run_keys(c.keys);
    EXPECT_TRUE(r.output == menu_after_rejected_keys(c.rejected))
        << test::first_difference(menu_after_rejected_keys(c.rejected), r.output);
    EXPECT_EQ(r.code, 0);
  }
}

TEST(MainMenu, ManyRedrawsInOneRun) {
  const int n = 5000;
  const auto r = run_keys(std::string(n, 'x'));
  EXPECT_TRUE(r.output == menu_after_rejected_keys(n));
  EXPECT_EQ(r.writes, static_cast<std::size_t>(n + 1));  // one write per wait for a key
}

}  // namespace
}  // namespace yoji
