// SPDX-License-Identifier: MIT
// The program's loop over the screens: from the menu to a page and back,
// and from the afterword to the end.
#include "shell/program.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.hpp"
#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji {
namespace {

TEST(Program, PrefaceLeadsBackToMenuAndAfterwordEndsWithClearedScreen) {
  StringSink sink;
  Console console(sink);
  StringSource source(test::session_keys("pages-keys"));  // 1Mm0\rm
  Keyboard keyboard(source, console);
  EXPECT_EQ(run_program(console, keyboard), 0);
  // One pass of each page, as its recorded session (choice "1" or "0") writes it.
  const std::string preface = test::recorded_without_menu("preface");
  const std::string afterword = test::recorded_without_menu("afterword");
  EXPECT_EQ(sink.text, test::menu_pass() + preface + preface + test::menu_pass() + afterword +
                           afterword + "\x1b[2J");
  EXPECT_TRUE(source.rest().empty());
}

}  // namespace
}  // namespace yoji
