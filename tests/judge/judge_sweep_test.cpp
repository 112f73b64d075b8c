// SPDX-License-Identifier: MIT
// yoji-judge's 1997 class is the classic program's judgement: a sweep of
// heights and weights on and around every threshold of every row, judged
// once by each program as built, the classic one driven through its keys.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "codec/sjis.hpp"
#include "judgement/classification.hpp"

namespace {

namespace fs = std::filesystem;

struct Case {
  int sex;  // 1 boy, 2 girl
  std::string height;
  std::string weight;
};

std::string fixed(double value, int places) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

// Returns heights at both ends of every row's span and two-decimal weights
// just below, on and just above each of the row's thresholds, and the
// lightest weights.
std::vector<Case> sweep() {
  std::vector<Case> cases;
  for (const int sex : {1, 2}) {
    const auto& table = yoji::standard_weight_table(sex == 1 ? yoji::Sex::Boy : yoji::Sex::Girl);
    for (std::size_t row = 1; row < table.size(); ++row) {
      const yoji::Thresholds t = yoji::thresholds_of(table[row].weight);
      for (const double height : {table[row].height + 0.1, table[row - 1].height}) {
        for (const double limit : {t.limit_plus30, t.limit_plus20, t.limit_plus15, t.limit_minus15,
                                   t.limit_minus20, t.limit_minus40}) {
          for (const double step : {-0.01, 0.0, 0.01}) {
            cases.push_back({sex, fixed(height, 1), fixed(limit + step, 2)});
          }
        }
      }
    }
    for (const char* weight : {"2.0", "4.91", "4.92", "5.03", "5.04"}) {
      cases.push_back({sex, "117.5", weight});
    }
  }
  return cases;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the standard output of program run with argument (none when
// empty) and standard input from the file input.
std::string run(const char* program, const std::string& argument, const fs::path& input) {
  const fs::path out = input.string() + ".out";
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(input.c_str(), "rb", stdin) || !freopen(out.c_str(), "wb", stdout)) _exit(126);
    if (!freopen("/dev/null", "wb", stderr)) _exit(126);
    if (argument.empty()) {
      execl(program, program, static_cast<char*>(nullptr));
    } else {
      execl(program, program, argument.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return read_file(out);
}

// The seven endings of the classic program's result lines, in the order of
// the batch's names below.
const std::array<std::string_view, 7> kEndings = {yoji::sj<u8"kgは太り過ぎています。">,
                                                  yoji::sj<u8"kgはやや太り過ぎです。">,
                                                  yoji::sj<u8"kgは太りぎみです。">,
                                                  yoji::sj<u8"kgは標準体重にあります。">,
                                                  yoji::sj<u8"kgはやせています。">,
                                                  yoji::sj<u8"kgはやせ過ぎです。">,
                                                  yoji::sj<u8"kgは標準体重表で判定できません。">};
const std::array<std::string_view, 7> kNames = {"太り過ぎ", "やや太り過ぎ", "太りぎみ", "標準",
                                                "やせ",     "やせ過ぎ",     "判定不能"};

TEST(Sweep, TheBatchGivesTheClassicProgramsJudgement) {
  const std::vector<Case> cases = sweep();
  const fs::path scratch = fs::temp_directory_path() / ("yoji-sweep-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  std::string keys;
  std::string csv = "性別,身長,体重\n";
  for (const Case& c : cases) {
    keys.append("2").append(std::to_string(c.sex)).append("\r3\r").append(c.height);
    keys.append("\r").append(c.weight).append("\r  \r");
    csv += std::to_string(c.sex) + "," + c.height + "," + c.weight + "\n";
  }
  keys += "0m";
  std::ofstream(scratch / "keys", std::ios::binary) << keys;
  std::ofstream(scratch / "list.csv", std::ios::binary) << csv;

  std::vector<std::string> classic;
  const std::string screens = run(YOJI_PROGRAM, "", scratch / "keys");
  for (std::size_t at = 0;;) {
    std::size_t first = std::string::npos;
    std::size_t which = 0;
    for (std::size_t i = 0; i < kEndings.size(); ++i) {
      const std::size_t found = screens.find(kEndings[i], at);
      if (found < first) {
        first = found;
        which = i;
      }
    }
    if (first == std::string::npos) break;
    classic.emplace_back(kNames[which]);
    at = first + kEndings[which].size();
  }

  std::vector<std::string> batch;
  std::istringstream lines(run(YOJI_JUDGE, "-", scratch / "list.csv"));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::size_t start = 0;
    for (int comma = 0; comma < 3; ++comma) start = line.find(',', start) + 1;
    batch.push_back(line.substr(start, line.find(',', start) - start));
  }
  fs::remove_all(scratch);

  ASSERT_EQ(classic.size(), cases.size());
  ASSERT_EQ(batch.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(batch[i], classic[i]) << (cases[i].sex == 1 ? "boy " : "girl ") << cases[i].height
                                    << " cm " << cases[i].weight << " kg";
  }
}

}  // namespace
