// SPDX-License-Identifier: MIT
// The recorded sessions and screens of tests/sessions and tests/screens
// (their README.md files describe them): keys in, the exact bytes out, and
// the screen at the end as text and as an attribute map (the screens are
// compared in rendered_screen.hpp).
//
// With YOJI_UPDATE_FIXTURES=1 in the environment the comparisons write the
// files instead, from what the program does now; look at every change
// before committing it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace yoji::test {

inline const std::filesystem::path kSessions =
    std::filesystem::path(YOJI_SOURCE_DIR) / "tests" / "sessions";
inline const std::filesystem::path kScreens =
    std::filesystem::path(YOJI_SOURCE_DIR) / "tests" / "screens";

// Returns true when the comparisons write the files instead.
inline bool updating_fixtures() {
  const char* update = std::getenv("YOJI_UPDATE_FIXTURES");
  return update != nullptr && std::string_view(update) == "1";
}

// Returns the bytes of a file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the names of the files in folder that end in extension, sorted,
// without the extension.
inline std::vector<std::string> names_in(const std::filesystem::path& folder,
                                         std::string_view extension) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the keys of a session.
inline std::string session_keys(const std::string& name) {
  return read_file(kSessions / (name + ".keys"));
}

// Returns the recorded bytes of a session: everything the program writes
// for its keys, up to the end of input.
inline std::string session_bytes(const std::string& name) {
  return read_file(kSessions / (name + ".sjis"));
}

// Returns the bytes of one pass of the main menu up to its key, as recorded
// in tests/sessions/menu.sjis.
inline std::string menu_pass() {
  return session_bytes("menu");
}

// Returns the recorded menu drawn once, then once more after the bell for
// each rejected key.
inline std::string menu_after_rejected_keys(int rejected) {
  const std::string pass = menu_pass();
  std::string out = pass;
  for (int i = 0; i < rejected; ++i) {
    out += '\x07';
    out += pass;
  }
  return out;
}

// Returns the recorded bytes of a session with every pass of the main menu
// taken out: what the screens chosen there wrote, one after the other.
inline std::string recorded_without_menu(const std::string& name) {
  const std::string menu = menu_pass();
  std::string bytes = session_bytes(name);
  if (menu.empty()) return bytes;
  for (std::size_t at = bytes.find(menu); at != std::string::npos; at = bytes.find(menu, at))
    bytes.erase(at, menu.size());
  return bytes;
}

// Returns bytes with control and non-ASCII bytes as \xHH, for messages.
inline std::string escaped(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += ch;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// Returns where two byte strings first differ, with the bytes around it.
inline std::string first_difference(std::string_view expected, std::string_view actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  std::ostringstream out;
  out << "sizes " << expected.size() << " and " << actual.size() << "; first difference at byte "
      << at << "\n  expected ..." << escaped(expected.substr(from, at - from + 40))
      << "\n  actual   ..."
      << escaped(actual.substr(std::min(from, actual.size()), at - from + 40));
  return out.str();
}

// Expects the file to hold exactly actual (or writes it when updating).
inline void expect_file(const std::filesystem::path& path, const std::string& actual) {
  if (updating_fixtures()) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
  const std::string expected = read_file(path);
  if (expected.find('\x1b') != std::string::npos || path.extension() == ".sjis") {
    EXPECT_TRUE(expected == actual) << path << ": " << first_difference(expected, actual);
  } else {
    EXPECT_EQ(expected, actual) << path;  // text: GoogleTest shows the lines that differ
  }
}

}  // namespace yoji::test
