// SPDX-License-Identifier: MIT
// yoji-judge's main: the arguments in UTF-8, binary streams, and the
// terminal's encoding (CP932 where the locale's or the console's is
// Shift-JIS, else UTF-8).
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "front_ends/judge/judge_command.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace {

#ifdef _WIN32
// Returns the program's arguments from the wide command line, in UTF-8.
std::vector<std::string> utf8_arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide != nullptr && i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);
    arguments.push_back(text);
  }
  LocalFree(wide);
  return arguments;
}

yoji::batch::Encoding terminal_encoding() {
  const UINT page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetACP();
  return page == 932 ? yoji::batch::Encoding::Cp932 : yoji::batch::Encoding::Utf8;
}
#else
yoji::batch::Encoding terminal_encoding() {
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");
  for (const char* name : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"}) {
    if (codeset == name) return yoji::batch::Encoding::Cp932;
  }
  return yoji::batch::Encoding::Utf8;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments = utf8_arguments();
  if (arguments.empty()) arguments.assign(argv, argv + argc);
#else
  const std::vector<std::string> arguments(argv, argv + argc);
#endif
  return yoji::run_judge_command(arguments, {stdin, stdout, stderr, terminal_encoding()});
}
