// SPDX-License-Identifier: MIT
// The arrows between the folders of src/: every include points down, the
// judgement core is pure, and only the terminal layer and the front ends
// include platform headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
  std::string file;    // the including file, relative to src/
  std::string header;  // as written between the quotes or brackets
  bool quoted;
};

// Returns every #include of every source file under src/.
std::vector<Include> all_includes() {
  const fs::path src = fs::path(YOJI_SOURCE_DIR) / "src";
  const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".hpp" && ext != ".cpp" && ext != ".inc") continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, include_line)) {
        found.push_back({fs::relative(entry.path(), src).generic_string(), m[2], m[1] == "\""});
      }
    }
  }
  return found;
}

// Returns the folder of a path relative to src/ ("front_ends/posix/main.cpp" is front_ends).
std::string folder_of(const std::string& path) {
  return path.substr(0, path.find('/'));
}

// Returns true for the files of the judgement core, its folder.
bool in_core(const std::string& file) {
  return folder_of(file) == "judgement";
}

// The folders each folder may include, besides itself.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"codec", {}},
    {"csv", {}},
    {"terminal", {"codec"}},
    {"terminal_posix", {"codec", "terminal"}},
    {"host_terminal", {"codec"}},
    {"judgement", {}},
    {"result_screens", {"codec", "terminal", "judgement"}},
    {"chart", {"judgement"}},
    {"entry", {"codec", "terminal", "judgement", "result_screens"}},
    {"pages", {"codec", "terminal"}},
    {"shell", {"codec", "terminal", "judgement", "entry", "pages"}},
    {"batch", {"codec", "csv", "judgement"}},
    {"front_ends",
     {"codec", "terminal", "terminal_posix", "host_terminal", "shell", "judgement", "csv", "batch",
      "chart"}},
};

TEST(Layering, EveryIncludePointsDown) {
  for (const Include& i : all_includes()) {
    if (!i.quoted) continue;
    const std::string from = folder_of(i.file);
    if (i.header.find('/') == std::string::npos) continue;  // a file beside it (a table)
    const std::string to = folder_of(i.header);
    ASSERT_TRUE(kAllowed.count(from)) << "a folder with no arrows: " << from;
    EXPECT_TRUE(to == from || kAllowed.at(from).count(to)) << i.file << " includes " << i.header;
  }
}

TEST(Layering, TheArrowsHaveNoCycle) {
  // A folder may include only folders that are listed before it.
  const std::vector<std::string> order = {
      "codec",          "csv",   "terminal", "terminal_posix", "host_terminal", "judgement",
      "result_screens", "chart", "batch",    "entry",          "pages",         "shell",
      "front_ends"};
  for (const auto& [from, targets] : kAllowed) {
    const auto from_at = std::find(order.begin(), order.end(), from);
    for (const std::string& to : targets) {
      EXPECT_LT(std::find(order.begin(), order.end(), to), from_at) << from << " -> " << to;
    }
  }
}

TEST(Layering, TheJudgementCoreIncludesOnlyItselfAndTheStandardLibrary) {
  for (const Include& i : all_includes()) {
    if (!in_core(i.file)) continue;
    if (i.quoted) {
      EXPECT_TRUE(in_core(i.header)) << i.file << " includes " << i.header;
    } else {
      EXPECT_EQ(i.header.find('.'), std::string::npos)
          << i.file << " includes <" << i.header << ">";
    }
  }
}

// The header-only libraries of cmake/third_party.cmake, which build everywhere.
const std::set<std::string> kThirdParty = {"fast_float/fast_float.h", "CLI/CLI.hpp"};

TEST(Layering, OnlyTheTerminalLayerAndTheFrontEndsIncludePlatformHeaders) {
  for (const Include& i : all_includes()) {
    const std::string from = folder_of(i.file);
    if (i.quoted || from == "terminal" || from == "terminal_posix" || from == "front_ends")
      continue;
    if (kThirdParty.count(i.header) && !in_core(i.file)) continue;
    EXPECT_EQ(i.header.find('.'), std::string::npos) << i.file << " includes <" << i.header << ">";
  }
}

}  // namespace
