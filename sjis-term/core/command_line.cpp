// SPDX-License-Identifier: MIT
#include "sjis-term/core/command_line.hpp"

namespace sjis_term {

namespace {

// Returns s in upper case with '-' and '_' removed.
std::string normalised(std::string_view s) {
  // "Shift_JIS" and "shift-jis" both come out as "SHIFTJIS", so the callers compare against a
  // single spelling.
  std::string out;
  for (char c : s) {
    if (c == '-' || c == '_') continue;
    // Only ASCII a to z change, by range rather than toupper, so the result does not depend on the
    // current locale.
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

// The match is exact and case-sensitive; an empty value gives nullopt, which the caller reports as
// an error.
std::optional<Ambiguous> parse_ambiguous(std::string_view value) {
  if (value == "narrow") return Ambiguous::Narrow;
  if (value == "wide") return Ambiguous::Wide;
  return std::nullopt;
}

std::optional<Colors> parse_colors(std::string_view value) {
  if (value == "console") return Colors::Console;
  if (value == "terminal") return Colors::Terminal;
  return std::nullopt;
}

}  // namespace

// The index i is shared by the option loop, value_of and the copy of the program's arguments. The
// first error ends the parse at once, so a bad option after --help still fails.
ParsedCommandLine parse_command_line(const std::vector<std::string_view>& args,
                                     bool program_allowed) {
  Options options;
  std::size_t i = 0;
  auto fail = [](std::string message) {
    return ParsedCommandLine{std::nullopt, std::move(message)};
  };
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      // The break skips the loop's own increment, so step past "--" here; what follows belongs to
      // the program even when it starts with '-'.
      ++i;
      break;
    }
    // An empty argument, a lone "-" or a plain word starts the program. The size test comes first
    // and keeps arg[0] within bounds.
    if (arg.size() < 2 || arg[0] != '-') break;
    // An option with a value: --name=value or --name value.
    auto value_of = [&](std::string_view name) -> std::optional<std::string_view> {
      if (arg.substr(0, name.size()) != name) return std::nullopt;
      // "--log=" yields an empty value here, not nullopt, which is why --log also tests for
      // emptiness.
      if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
      // The next argument is consumed whatever it looks like: "--log --filter" names a file
      // "--filter". The increment moves the loop's own i, so the value is not parsed again as an
      // option.
      if (arg.size() == name.size() && i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    if (arg == "--filter") {
      options.filter = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      // A prefix match lets both spellings reach value_of. "--ambiguousx" comes here too, gets
      // nullopt and fails with this option's message instead of "unknown option".
      options.version = true;
    } else if (arg.starts_with("--ambiguous")) {
      const auto value = value_of("--ambiguous");
      const auto kind = value ? parse_ambiguous(*value) : std::nullopt;
      if (!kind) return fail("--ambiguous takes narrow or wide");
      // A repeated option overwrites the earlier one, so the last wins.
      options.ambiguous = kind;
    } else if (arg.starts_with("--colors")) {
      const auto value = value_of("--colors");
      const auto colors = value ? parse_colors(*value) : std::nullopt;
      if (!colors) return fail("--colors takes console or terminal");
      options.colors = *colors;
    } else if (arg.starts_with("--log")) {
      const auto value = value_of("--log");
      if (!value || value->empty()) return fail("--log takes a file name");
      options.log_path = std::string(*value);
    } else {
      return fail("unknown option " + std::string(arg));
    }
  }
  // The views are copied into strings, so the options do not depend on the storage behind args.
  for (; i < args.size(); ++i) options.program.emplace_back(args[i]);
  if (!options.program.empty() && !program_allowed) return fail("no program can be given here");
  if (!options.program.empty() && options.filter) return fail("--filter runs no program");
  return {std::move(options), {}};
}

// "Windows-31J" is compared as "WINDOWS31J", so the names listed must be upper case without '-' or
// '_'.
bool is_shift_jis_charset(std::string_view codeset) {
  const std::string name = normalised(codeset);
  return name == "SHIFTJIS" || name == "SJIS" || name == "CP932" || name == "WINDOWS31J" ||
         name == "MS932" || name == "IBM943" || name == "MSKANJI";
}

bool names_utf8_codeset(std::string_view locale) {
  const auto dot = locale.find('.');
  // False here means that the name does not say, as with "ja_JP", not that the character set is
  // something else.
  if (dot == std::string_view::npos) return false;
  // In "C.utf8@euro" the dot is at 1 and '@' at 6, so the length is 6 - 1 - 1 = 4, "utf8". Without
  // '@', find gives npos, the length stays huge and substr cuts it at the end.
  const std::string_view codeset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
  return normalised(codeset) == "UTF8";
}

std::string usage_text(std::string_view name, bool program_allowed) {
  const std::string n(name);
  if (!program_allowed) {
    return "Usage: " + n + " [--ambiguous=narrow|wide] [--colors=console|terminal] [--log=FILE]\n" +
           "Judges whether a child of one to five is overweight or underweight; shows\n"
           "its Shift-JIS screens on this terminal, whether UTF-8 or Shift-JIS.\n"
           "  --ambiguous=narrow|wide  how this terminal shows characters of ambiguous\n"
           "                           width such as ☆ and ■ (default: ask the terminal)\n"
           "  --colors=terminal        keep this terminal's own colours (default: console,\n"
           "                           white on black)\n"
           "  --log=FILE               append the raw bytes of both directions to FILE\n"
           "  --help, --version\n";
  }
  return "Usage: " + n + " [--ambiguous=narrow|wide] [--colors=console|terminal] [--log=FILE]\n" +
         "       [--] [PROGRAM [ARGS...]]\n" + "       " + n +
         " --filter [--ambiguous=narrow|wide] [--colors=console|terminal] < SHIFT_JIS > UTF_8\n"
         "Runs PROGRAM (by default the yoji-hantei installed beside it) on a\n"
         "pseudo-terminal and shows its Shift-JIS screens on this UTF-8 terminal; the\n"
         "keyboard's UTF-8 reaches the program as Shift-JIS.\n"
         "  --ambiguous=narrow|wide  how this terminal shows characters of ambiguous\n"
         "                           width such as ☆ and ■ (default: ask the terminal)\n"
         "  --colors=terminal        keep this terminal's own colours (default: console,\n"
         "                           white on black)\n"
         "  --filter                 convert standard input to standard output only\n"
         "  --log=FILE               append the raw bytes of both directions to FILE\n"
         "  --help, --version\n";
}

}  // namespace sjis_term
