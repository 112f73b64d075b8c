// SPDX-License-Identifier: MIT
// The installed commands: cmake --install lays out a yoji-hantei command
// that shows the program's screens on a UTF-8 terminal in one step.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sjis-term/outer_terminal.hpp"

namespace sjis_term {
namespace {

namespace fs = std::filesystem;
using test::OuterTerminal;

// Fixture that gives each test its own fresh install in a temporary directory, so the tests share
// no files and can run in any order.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so the pattern must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/yoji-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Set before the install runs: TearDown is called even after a failed assertion here, and then
    // still removes a half-made tree.
    prefix_ = pattern;
    // The quotes keep paths with blanks whole in the shell; error output is not redirected, so a
    // failing install can still explain itself.
    const std::string command = std::string("'") + CMAKE_COMMAND + "' --install '" + BUILD_DIR +
                                "' --prefix '" + prefix_.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void TearDown() override { fs::remove_all(prefix_); }
  fs::path prefix_;
};

TEST_F(Installed, TheCommandRunsTheProgramThroughTheBridge) {
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "bin/yoji-hantei"));
  EXPECT_TRUE(fs::exists(prefix_ / "libexec/yoji-hantei/yoji-hantei"));
  for (const char* page : {"yoji-hantei.1", "sjis-term.1"}) {
    const fs::path dir = prefix_ / "share/man/man1";
    // Either form counts, since a man page may be installed plain or compressed.
    EXPECT_TRUE(fs::exists(dir / page) || fs::exists(dir / (std::string(page) + ".gz"))) << page;
  }
  OuterTerminal t({(prefix_ / "bin/yoji-hantei").string()});
  ASSERT_TRUE(t.wait_for_text(4, 5, " 幼児の「肥満」と「やせ」の新基準 "));
  ASSERT_TRUE(t.wait_for_text(15, 20, test::kMenuPrompt));
  t.type("\x03");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST_F(Installed, TheCommandTakesNoProgram) {
  // The installed command fixes the program itself, so an extra argument must end it with code 2
  // instead of being run.
  OuterTerminal t({(prefix_ / "bin/yoji-hantei").string(), "/bin/true"});
  EXPECT_EQ(t.wait_exit(), 2);
}

}  // namespace
}  // namespace sjis_term
