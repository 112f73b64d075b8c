// SPDX-License-Identifier: MIT
// sjis-term's command line and the choices made from the environment, as
// pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_terminal/screen_decoder.hpp"
#include "sjis-term/core/console_colors.hpp"

namespace sjis_term {

using yoji::sjis::Ambiguous;

struct Options {
  std::optional<Ambiguous> ambiguous;  // --ambiguous=narrow|wide; unset: ask the terminal
  Colors colors = Colors::Console;     // --colors=console|terminal
  bool filter = false;                 // --filter
  std::string log_path;                // --log=FILE; empty: no log
  bool help = false;
  bool version = false;
  std::vector<std::string> program;  // PROGRAM and its arguments; empty: the one beside
};

struct ParsedCommandLine {
  std::optional<Options> options;  // nullopt: error holds what is wrong
  std::string error;
};

// Returns the options of args (the arguments after the command's name).
// Options end at the first argument that is not one, or after "--".
// With program_allowed false (sjis-term run under the program's name), a
// PROGRAM is an error.
ParsedCommandLine parse_command_line(const std::vector<std::string_view>& args,
                                     bool program_allowed = true);

// Returns true when the locale's character set name (nl_langinfo(CODESET))
// is Shift-JIS or code page 932.
bool is_shift_jis_charset(std::string_view codeset);

// Returns true when a locale name ("ja_JP.UTF-8", "C.utf8@euro") says its
// character set is UTF-8, which settles it without loading the locale.
bool names_utf8_codeset(std::string_view locale);

// Returns the usage text of the command called name; program_allowed as for
// parse_command_line.
std::string usage_text(std::string_view name, bool program_allowed = true);

}  // namespace sjis_term
