// SPDX-License-Identifier: MIT
#include "sjis-term/bridge/command.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sjis-term/bridge/bridge.hpp"
#include "sjis-term/bridge/launcher.hpp"
#include "sjis-term/core/command_line.hpp"

namespace {

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no
// descriptor opened later takes the place of a standard stream.
void open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
}

// Writes text on standard output; returns 0, or 1 after saying on standard
// error why it could not be written (a reader that has gone among the reasons).
int print(std::string_view name, const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "%.*s: cannot write standard output: %s\n", static_cast<int>(name.size()),
               name.data(), std::strerror(errno));
  return 1;
}

// Returns the name of the locale that sets the character set, as the
// environment gives it (LC_ALL, then LC_CTYPE, then LANG).
std::string_view ctype_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

namespace sjis_term {

int run_command(int argc, char** argv, Role role) {
  open_closed_standard_streams();
  const bool as_program = role == Role::Program;
  const std::string_view name = as_program ? "yoji-hantei" : "sjis-term";
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto parsed = sjis_term::parse_command_line(args, !as_program);
  if (!parsed.options) {
    std::fprintf(stderr, "%.*s: %s\n%s", static_cast<int>(name.size()), name.data(),
                 parsed.error.c_str(), sjis_term::usage_text(name, !as_program).c_str());
    return 2;
  }
  const sjis_term::Options& options = *parsed.options;
  if (options.help) return print(name, sjis_term::usage_text(name, !as_program));
  if (options.version) return print(name, std::string(name) + " " + SJIS_TERM_VERSION + "\n");
  if (options.filter) return sjis_term::run_filter(options, name);

  const std::string beside = sjis_term::program_beside_this();
  std::vector<std::string> program = options.program;
  if (program.empty()) {
    if (beside.empty()) {
      std::fprintf(stderr, "%.*s: yoji-hantei is not installed beside this command\n",
                   static_cast<int>(name.size()), name.data());
      return 127;
    }
    program.push_back(beside);
  }
  // A terminal that already speaks Shift-JIS, or a bridge around this one
  // (which sets SJIS_TERM for its program), needs no conversion. A locale
  // named for UTF-8 is not loaded to learn that: loading it would take a
  // tenth of the time to the first screen.
  if (!sjis_term::names_utf8_codeset(ctype_locale())) std::setlocale(LC_CTYPE, "");
  if (sjis_term::is_shift_jis_charset(nl_langinfo(CODESET)) ||
      std::getenv("SJIS_TERM") != nullptr) {
    return sjis_term::run_directly(program);
  }
  // The yoji-hantei beside this command is linked into it: it starts from
  // this process's own copy of its code, without a second exec.
  sjis_term::BuiltInLauncher built_in;
  sjis_term::ExecLauncher exec;
  sjis_term::Launcher& launcher = sjis_term::is_program_beside(program[0], beside)
                                      ? static_cast<sjis_term::Launcher&>(built_in)
                                      : exec;
  return sjis_term::run_bridge(options, program, launcher, name);
}

}  // namespace sjis_term
