// SPDX-License-Identifier: MIT
// The arrows between the libraries, as CMake itself builds them: the targets
// come from the code model of a build tree and their links from its graph
// (code_model.cmake), each library is the folder of its sources, one library
// to a folder of src/ and of sjis-term/, and every include of every file
// under src/ and sjis-term/ must name a folder and follow those links. The
// links have no cycle, the judgement core is pure, the front ends and
// sjis-term are the top, and only the POSIX terminal and the front ends
// include platform headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A target of the code model.
struct Target {
  std::string name;
  std::string type;             // EXECUTABLE, STATIC_LIBRARY, OBJECT_LIBRARY, ...
  std::string folder;           // its folder relative to the source tree, "src/shell"
  std::set<std::string> links;  // the targets it links, as written
};

// Returns true for a folder under src/ or sjis-term/ (relative to the source tree).
bool ours(const std::string& folder) {
  return folder.rfind("src/", 0) == 0 || folder.rfind("sjis-term/", 0) == 0;
}

// Returns the targets of the code model that have a folder under src/ or
// sjis-term/, with the links they write to other targets.
std::vector<Target> model_targets() {
  std::ifstream in(YOJI_LAYERS_FILE);
  std::vector<Target> all;
  std::vector<std::pair<std::string, std::string>> links;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "target") {
      Target t;
      fields >> t.name >> t.type >> t.folder;
      all.push_back(t);
    } else if (kind == "link") {
      std::string from, to;
      fields >> from >> to;
      links.emplace_back(from, to);
    }
  }
  std::vector<Target> found;
  for (const Target& t : all) {
    if (t.type == "UTILITY") continue;
    if (ours(t.folder)) found.push_back(t);
  }
  for (Target& t : found) {
    for (const auto& link : links) {
      const std::string& to = link.second;
      if (link.first == t.name &&
          std::any_of(found.begin(), found.end(), [&](const Target& o) { return o.name == to; }))
        t.links.insert(to);
    }
  }
  return found;
}

const std::vector<Target>& targets() {
  static const std::vector<Target> all = model_targets();
  return all;
}

const Target* target_named(const std::string& name) {
  for (const Target& t : targets())
    if (t.name == name) return &t;
  return nullptr;
}

// Returns every target that the named one links, directly or through others.
std::set<std::string> linked_by(const std::string& name) {
  std::set<std::string> seen;
  std::vector<std::string> next = {name};
  while (!next.empty()) {
    const Target* t = target_named(next.back());
    next.pop_back();
    if (!t) continue;
    for (const std::string& l : t->links)
      if (seen.insert(l).second) next.push_back(l);
  }
  return seen;
}

// Returns the folder of the target that owns path (relative to the source
// tree): the longest target folder that holds it; empty when none does.
std::string owner_of(const std::string& path) {
  std::string best;
  for (const Target& t : targets()) {
    if (path.rfind(t.folder + "/", 0) == 0 && t.folder.size() > best.size()) best = t.folder;
  }
  return best;
}

// Returns the folders of the targets that the targets of folder link, directly or not.
std::set<std::string> folders_below(const std::string& folder) {
  std::set<std::string> below;
  for (const Target& t : targets()) {
    if (t.folder != folder) continue;
    for (const std::string& l : linked_by(t.name)) below.insert(target_named(l)->folder);
  }
  return below;
}

struct Include {
  std::string file;    // the including file, relative to the source tree
  std::string header;  // as written between the quotes or brackets
  bool quoted;
};

// Returns every #include of every source file under src/ and sjis-term/.
std::vector<Include> all_includes() {
  const fs::path top(YOJI_SOURCE_DIR);
  const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> found;
  for (const char* tree : {"src", "sjis-term"}) {
    for (const auto& entry : fs::recursive_directory_iterator(top / tree)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".hpp" && ext != ".cpp" && ext != ".inc") continue;
      std::ifstream in(entry.path());
      std::string line;
      std::smatch m;
      while (std::getline(in, line)) {
        if (std::regex_search(line, m, include_line)) {
          found.push_back({fs::relative(entry.path(), top).generic_string(), m[2], m[1] == "\""});
        }
      }
    }
  }
  return found;
}

// Returns the file a quoted include names, relative to the source tree:
// under src/ or at the top (sjis-term); empty when there is none.
std::string named_file(const std::string& header) {
  const fs::path top(YOJI_SOURCE_DIR);
  for (const std::string& candidate : {"src/" + header, header}) {
    if (fs::is_regular_file(top / candidate)) return candidate;
  }
  return "";
}

TEST(Layering, TheCodeModelHasTheLibraries) {
  for (const char* name :
       {"yoji_codec", "yoji_terminal", "yoji_judgement", "yoji_shell", "yoji_front_end_posix",
        "sjis_term_core", "sjis_term_screen", "sjis_term_bridge", "yoji_page_tools"}) {
    EXPECT_NE(target_named(name), nullptr) << name;
  }
}

TEST(Layering, EveryFileBelongsToALibrarysFolder) {
  std::set<std::string> files;
  for (const Include& i : all_includes()) files.insert(i.file);
  for (const std::string& file : files) EXPECT_NE(owner_of(file), "") << file;
}

TEST(Layering, EveryIncludeNamesAFolderAndFollowsTheLinks) {
  for (const Include& i : all_includes()) {
    if (!i.quoted) continue;
    SCOPED_TRACE(i.file + " includes \"" + i.header + "\"");
    if (i.header.find('/') == std::string::npos) {
      ADD_FAILURE() << "an include without a folder";
      continue;
    }
    const std::string file = named_file(i.header);
    const std::string from = owner_of(i.file);
    const std::string to = owner_of(file);
    if (file.empty() || to.empty()) {
      ADD_FAILURE() << "a file of no library";
      continue;
    }
    EXPECT_TRUE(to == from || folders_below(from).count(to)) << from << " does not link " << to;
  }
}

TEST(Layering, TheLinksHaveNoCycle) {
  for (const Target& t : targets()) {
    EXPECT_EQ(linked_by(t.name).count(t.name), 0u) << t.name << " links itself through others";
    for (const std::string& l : t.links) {
      const std::string to = target_named(l)->folder;
      if (to == t.folder) continue;
      EXPECT_EQ(folders_below(to).count(t.folder), 0u)
          << t.folder << " and " << to << " link each other";
    }
  }
}

TEST(Layering, EachFolderOfSrcAndSjisTermIsOneLibrary) {
  std::map<std::string, int> libraries;
  for (const Target& t : targets()) {
    if (t.type.find("LIBRARY") != std::string::npos) ++libraries[t.folder];
  }
  for (const auto& [folder, count] : libraries) EXPECT_EQ(count, 1) << folder;
  for (const char* folder : {"sjis-term/core", "sjis-term/screen", "sjis-term/bridge"})
    EXPECT_EQ(libraries[folder], 1) << folder;
}

// Returns true for the front ends and sjis-term, the top.
bool at_the_top(const std::string& folder) {
  return folder.rfind("src/front_ends/", 0) == 0 || folder.rfind("sjis-term/", 0) == 0;
}

TEST(Layering, NothingBelowTheFrontEndsLinksOne) {
  for (const Target& t : targets()) {
    if (at_the_top(t.folder)) continue;
    for (const std::string& l : t.links) {
      EXPECT_FALSE(at_the_top(target_named(l)->folder)) << t.name << " links " << l;
    }
  }
}

TEST(Layering, TheProgramDoesNotLinkTheHostTerminal) {
  const Target* program = target_named("yoji-hantei");
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(linked_by(program->name).count("yoji_host_terminal"), 0u);
  EXPECT_EQ(linked_by(program->name).count("yoji_shell"), 1u);
}

TEST(Layering, TheJudgementCoreLinksNothingAndIncludesOnlyItselfAndTheStandardLibrary) {
  const Target* core = target_named("yoji_judgement");
  ASSERT_NE(core, nullptr);
  EXPECT_TRUE(core->links.empty());
  for (const Include& i : all_includes()) {
    if (owner_of(i.file) != core->folder) continue;
    if (i.quoted) {
      EXPECT_EQ(i.header.rfind("judgement/", 0), 0u) << i.file << " includes " << i.header;
    } else {
      EXPECT_EQ(i.header.find('.'), std::string::npos)
          << i.file << " includes <" << i.header << ">";
    }
  }
}

// The header-only libraries of cmake/third_party.cmake, which build everywhere.
const std::set<std::string> kThirdParty = {"fast_float/fast_float.h", "CLI/CLI.hpp"};

TEST(Layering, OnlyThePosixTerminalAndTheFrontEndsIncludePlatformHeaders) {
  for (const Include& i : all_includes()) {
    const std::string from = owner_of(i.file);
    if (i.quoted || from == "src/terminal_posix" || at_the_top(from)) continue;
    if (kThirdParty.count(i.header) && from != "src/judgement") continue;
    EXPECT_EQ(i.header.find('.'), std::string::npos) << i.file << " includes <" << i.header << ">";
  }
}

}  // namespace
