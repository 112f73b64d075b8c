// SPDX-License-Identifier: MIT
// The recorded sessions: for the keys of every tests/sessions/<name>.keys the
// program, in memory and as built, writes exactly the bytes of <name>.sjis and
// ends with exit code 0; where tests/screens/<name>.txt exists, those bytes
// leave exactly that screen, with the attributes of <name>.attr.
//
// YOJI_UPDATE_FIXTURES=1 build/bin/sessions_test writes the .sjis, .txt and
// .attr files from the program instead (a new screen: create its .txt empty
// first); look at every change before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_harness.hpp"
#include "support/rendered_screen.hpp"

namespace yoji {
namespace {

using test::kScreens;
using test::kSessions;

class Recorded : public testing::TestWithParam<std::string> {};

TEST_P(Recorded, InMemoryWritesTheRecordedBytes) {
  const test::Session session = test::run_keys(test::session_keys(GetParam()));
  EXPECT_EQ(session.code, 0);
  test::expect_file(kSessions / (GetParam() + ".sjis"), session.output);
}

TEST_P(Recorded, BuiltProgramWritesTheRecordedBytes) {
  if (test::updating_fixtures()) GTEST_SKIP() << "the in-memory run records the bytes";
  const test::Session session = test::run_built_program(kSessions / (GetParam() + ".keys"));
  EXPECT_EQ(session.code, 0);
  test::expect_file(kSessions / (GetParam() + ".sjis"), session.output);
}

// Returns name with "_" for "-", as GoogleTest names its cases.
std::string case_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sessions, Recorded, testing::ValuesIn(test::names_in(kSessions, ".keys")),
                         case_name);

class RecordedScreen : public testing::TestWithParam<std::string> {};

TEST_P(RecordedScreen, IsWhatTheSessionLeaves) {
  // When updating, render what the program writes now, not the old record.
  const std::string bytes = test::updating_fixtures()
                                ? test::run_keys(test::session_keys(GetParam())).output
                                : test::session_bytes(GetParam());
  test::expect_screen(GetParam(), test::RenderedScreen(bytes));
}

INSTANTIATE_TEST_SUITE_P(Screens, RecordedScreen,
                         testing::ValuesIn(test::names_in(kScreens, ".txt")), case_name);

TEST(Recordings, EveryRecordHasItsKeys) {
  const std::vector<std::string> keys = test::names_in(kSessions, ".keys");
  EXPECT_FALSE(keys.empty());
  const auto has_keys = [&](const std::string& name) {
    return std::find(keys.begin(), keys.end(), name) != keys.end();
  };
  for (const std::string& name : test::names_in(kSessions, ".sjis"))
    EXPECT_TRUE(has_keys(name)) << "tests/sessions/" << name << ".sjis has no .keys";
  for (const std::string& name : test::names_in(kScreens, ".txt"))
    EXPECT_TRUE(has_keys(name)) << "tests/screens/" << name << ".txt has no session";
  for (const std::string& name : test::names_in(kScreens, ".attr"))
    EXPECT_TRUE(std::filesystem::exists(kScreens / (name + ".txt")))
        << "tests/screens/" << name << ".attr has no .txt";
}

TEST(Recordings, EveryScreenIs24Lines) {
  for (const std::string& name : test::names_in(kScreens, ".txt")) {
    const std::string text = test::read_file(kScreens / (name + ".txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24) << name;
  }
}

}  // namespace
}  // namespace yoji
