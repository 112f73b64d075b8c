// SPDX-License-Identifier: MIT
// sjis-term's command line and its reading of the locale's character set.
#include "sjis-term/core/command_line.hpp"

#include <gtest/gtest.h>

namespace sjis_term {
namespace {

// Options end at the first word that is not one: the "--filter" after "prog" belongs to the
// program and must leave the filter option off. A value may follow "=" or stand as the next word.
TEST(CommandLine, ReadsOptionsThenTheProgramAndItsArguments) {
  const auto parsed =
      parse_command_line({"--ambiguous=wide", "--log", "/tmp/x", "prog", "--filter", "-a"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->ambiguous, Ambiguous::Wide);
  EXPECT_EQ(parsed.options->log_path, "/tmp/x");
  EXPECT_FALSE(parsed.options->filter);
  EXPECT_EQ(parsed.options->program, (std::vector<std::string>{"prog", "--filter", "-a"}));

  // "--" ends the options by itself, which allows a program whose name starts with dashes.
  const auto after_dashes = parse_command_line({"--ambiguous", "narrow", "--", "--prog"});
  ASSERT_TRUE(after_dashes.options) << after_dashes.error;
  EXPECT_EQ(after_dashes.options->ambiguous, Ambiguous::Narrow);
  EXPECT_EQ(after_dashes.options->program, (std::vector<std::string>{"--prog"}));

  const auto colors = parse_command_line({"--colors=terminal", "--filter"});
  ASSERT_TRUE(colors.options) << colors.error;
  EXPECT_EQ(colors.options->colors, Colors::Terminal);
  EXPECT_EQ(parse_command_line({"--colors", "console"}).options->colors, Colors::Console);

  // An empty command line parses without error. The ambiguous width stays unset, which differs
  // from either value, while colors has a default.
  const auto none = parse_command_line({});
  ASSERT_TRUE(none.options);
  EXPECT_FALSE(none.options->ambiguous);
  EXPECT_EQ(none.options->colors, Colors::Console);
  EXPECT_TRUE(none.options->program.empty());
  EXPECT_TRUE(none.options->log_path.empty());
}

// In order: an unknown value, a missing value twice, an empty value, an unknown option, a filter
// combined with a program, then a bad and a missing color. Each refusal must carry a message.
TEST(CommandLine, RefusesWhatItCannotDo) {
  const std::vector<std::vector<std::string_view>> bad = {
      {"--ambiguous=half"}, {"--ambiguous"},      {"--log"},          {"--log="},
      {"--colour"},         {"--filter", "prog"}, {"--colors=light"}, {"--colors"},
  };
  for (const auto& args : bad) {
    const auto parsed = parse_command_line(args);
    EXPECT_FALSE(parsed.options) << args[0];
    EXPECT_FALSE(parsed.error.empty());
  }
  // With false as second argument a program is refused, though options are still read.
  EXPECT_FALSE(parse_command_line({"prog"}, false).options);
  EXPECT_TRUE(parse_command_line({"--ambiguous=wide"}, false).options);
}

// Case, hyphens and underscores vary between these names, and an empty name must not match.
TEST(CommandLine, KnowsTheNamesOfShiftJis) {
  for (const char* name : {"SHIFT_JIS", "Shift-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS932"}) {
    EXPECT_TRUE(is_shift_jis_charset(name)) << name;
  }
  for (const char* name : {"UTF-8", "EUC-JP", "ANSI_X3.4-1968", "ISO-8859-1", ""}) {
    EXPECT_FALSE(is_shift_jis_charset(name)) << name;
  }
}

// What counts is the part after the dot and before any "@", whatever its case and with or without
// the hyphen. So "UTF-8" without a dot and "de_DE@UTF-8", where it is the modifier, do not match.
TEST(CommandLine, ALocaleNamedUtf8NeedsNoLoading) {
  for (const char* name : {"C.UTF-8", "ja_JP.utf8", "en_US.UTF-8@euro", "ja_JP.Utf-8"}) {
    EXPECT_TRUE(names_utf8_codeset(name)) << name;
  }
  for (const char* name : {"ja_JP.SJIS", "ja_JP", "C", "POSIX", "", "ja_JP.eucJP", "UTF-8",
                           "de_DE@UTF-8", "ja_JP.UTF-16"}) {
    EXPECT_FALSE(names_utf8_codeset(name)) << name;
  }
}

}  // namespace
}  // namespace sjis_term
