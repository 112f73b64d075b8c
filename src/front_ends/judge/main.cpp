// SPDX-License-Identifier: MIT
// yoji-judge's main: the arguments in UTF-8, binary streams, and the
// terminal's encoding: CP932 where the locale's character set is Shift-JIS,
// else UTF-8. On Windows that is the console's code page when standard
// output is a console, else the system locale's, and a console that shows
// the output or the messages is set to it for the run.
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
constexpr std::size_t kConsoleBuffer = 1 << 16;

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

// Returns true when the standard handle which (STD_OUTPUT_HANDLE, ...) is a
// console, not a file or a pipe.
bool is_console(DWORD which) {
  DWORD mode = 0;
  const HANDLE handle = GetStdHandle(which);
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

// Returns the ANSI code page of the system locale (932 on a Japanese
// Windows); the program's own, GetACP, is UTF-8 by its manifest.
UINT system_code_page() {
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  DWORD page = 0;
  if (GetSystemDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) == 0 ||
      GetLocaleInfoEx(locale, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&page), sizeof(page) / sizeof(wchar_t)) == 0) {
    return GetACP();
  }
  return page;
}

// Returns the terminal's code page: the console's when standard output is
// one (CP932 if it is, else UTF-8), else the system locale's, for a file or a pipe.
UINT terminal_code_page(bool output_is_console) {
  const UINT page = output_is_console ? GetConsoleOutputCP() : system_code_page();
  return page == 932 ? 932 : CP_UTF8;
}

// Sets the console's output code page to page (none for 0) for the run, when
// it differs; gives the console its own back when it ends, after the output.
class ConsoleCodePage {
 public:
  explicit ConsoleCodePage(UINT page) : saved_(GetConsoleOutputCP()) {
    if (page != 0 && saved_ != 0 && saved_ != page) changed_ = SetConsoleOutputCP(page) != 0;
  }
  ~ConsoleCodePage() {
    if (!changed_) return;
    std::fflush(nullptr);  // what is buffered is still shown in the run's code page
    SetConsoleOutputCP(saved_);
  }
  ConsoleCodePage(const ConsoleCodePage&) = delete;
  ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

 private:
  UINT saved_;
  bool changed_ = false;
};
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
  const bool output_console = is_console(STD_OUTPUT_HANDLE);
  const bool error_console = is_console(STD_ERROR_HANDLE);
  // Buffered, a console gets whole characters: wine's msvcrt writes an
  // unbuffered stream a byte at a time, which it cannot show as UTF-8.
  if (output_console) std::setvbuf(stdout, nullptr, _IOFBF, kConsoleBuffer);
  if (error_console) std::setvbuf(stderr, nullptr, _IOFBF, kConsoleBuffer);
  const UINT page = terminal_code_page(output_console);
  const ConsoleCodePage console(output_console || error_console ? page : 0);
  const auto encoding = page == 932 ? yoji::batch::Encoding::Cp932 : yoji::batch::Encoding::Utf8;
  return yoji::run_judge_command(arguments, {stdin, stdout, stderr, encoding});
#else
  const std::vector<std::string> arguments(argv, argv + argc);
  return yoji::run_judge_command(arguments, {stdin, stdout, stderr, terminal_encoding()});
#endif
}
