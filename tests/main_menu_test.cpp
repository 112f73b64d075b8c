/*
 * Feeds keys to the whole program in memory and compares the exact bytes written with recorded
 * passes of the menu. A rejected key adds a bell and one more full pass. Input that runs out at
 * the menu ends the run with code 0.
 */
#include "shell/main_menu.hpp"

#include <gtest/gtest.h>

#include <string>

#include "program_harness.hpp"
#include "codec/sjis.hpp"

namespace yoji {
namespace {

using test::menu_pass;
using test::run_keys;

// Thirteen two-byte characters and the blank at each end: 13 * 2 + 2 = 28.
TEST(MainMenu, LineFiveIs28BytesWide) {
  EXPECT_EQ(std::string_view(sj<u8" 作業番号を入力して下さい。 ">).size(), 28u);
}

TEST(MainMenu, DrawsTheMenuAndEndsAtEndOfInput) {
  const auto r = run_keys("");
  EXPECT_EQ(r.output, menu_pass());
  EXPECT_EQ(r.code, 0);
}

TEST(MainMenu, RejectedKeysRingTheBellAndRedrawTheWholeMenu) {
  for (std::string key : {"3", "9", "a", "m", "M", "\x1b", " ", "\r", "\n"}) {
    const auto r = run_keys(key);
    EXPECT_EQ(r.output, menu_pass() + "\x07" + menu_pass()) << int(key[0]);
    EXPECT_EQ(r.code, 0);
  }
}

TEST(MainMenu, AFullWidthDigitIsTwoRejectedKeys) {
  const auto r = run_keys(sj<u8"１">.data());
  EXPECT_EQ(r.output, menu_pass() + "\x07" + menu_pass() + "\x07" + menu_pass());
}

TEST(MainMenu, ManyRedrawsInOneRun) {
  const int n = 5000;
  const auto r = run_keys(std::string(n, 'x'));
  std::string expected = menu_pass();
  const std::string redraw = std::string("\x07") + menu_pass();
  for (int i = 0; i < n; ++i) expected += redraw;
  EXPECT_EQ(r.output, expected);
  // The wait that meets the end of input also writes, so 5000 keys give 5001 writes.
  EXPECT_EQ(r.writes, static_cast<std::size_t>(n + 1));  // one write per wait for a key
}

}  // namespace
}  // namespace yoji
