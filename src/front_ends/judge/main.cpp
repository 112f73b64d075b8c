// SPDX-License-Identifier: MIT
// yoji-judge's main: the arguments in UTF-8, binary streams, and the
// terminal's encoding: CP932 where the locale's character set is Shift-JIS,
// else UTF-8. On Windows that is the console's code page when standard
// output is a console, else Windows' ANSI code page.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "front_ends/judge/judge_command.hpp"

#ifdef _WIN32
// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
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

// Sets a console's code page to UTF-8 for the run, unless it is CP932 or
// UTF-8 already; gives the console its own back when it ends.
class ConsoleCodePage {
 public:
  ConsoleCodePage() : saved_(GetConsoleOutputCP()) {
    if (saved_ != 932 && saved_ != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) changed_ = true;
  }
  ~ConsoleCodePage() {
    if (changed_) SetConsoleOutputCP(saved_);
  }
  ConsoleCodePage(const ConsoleCodePage&) = delete;
  ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

  // Returns the encoding the console now shows.
  yoji::batch::Encoding encoding() const {
    return GetConsoleOutputCP() == 932 ? yoji::batch::Encoding::Cp932 : yoji::batch::Encoding::Utf8;
  }

 private:
  UINT saved_;
  bool changed_ = false;
};

// Returns true when standard output is a console, not a file or a pipe.
bool output_is_console() {
  DWORD mode = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return GetFileType(out) == FILE_TYPE_CHAR && GetConsoleMode(out, &mode) != 0;
}

// Returns the encoding of a file or pipe: CP932 where the system locale's
// ANSI code page is (a Japanese Windows), else UTF-8, whatever the console's.
// (The program's own ANSI code page, GetACP, is UTF-8 by its manifest.)
yoji::batch::Encoding file_encoding() {
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  DWORD page = 0;
  if (GetSystemDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) == 0 ||
      GetLocaleInfoEx(locale, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&page), sizeof(page) / sizeof(wchar_t)) == 0) {
    page = GetACP();
  }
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
  if (output_is_console()) {
    const ConsoleCodePage console;
    return yoji::run_judge_command(arguments, {stdin, stdout, stderr, console.encoding()});
  }
  return yoji::run_judge_command(arguments, {stdin, stdout, stderr, file_encoding()});
#else
  const std::vector<std::string> arguments(argv, argv + argc);
  return yoji::run_judge_command(arguments, {stdin, stdout, stderr, terminal_encoding()});
#endif
}
