// SPDX-License-Identifier: MIT
// The writer's quoting of fields and its records.
#include "csv/csv_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using yoji::csv::append_field;
using yoji::csv::append_record;

// Checks the bytes that append_field and append_record add to a string, with one table for each. A
// comma, quote, CR or LF puts a field in quotes and doubles its inner quotes, while blanks and
// non-ASCII bytes leave it bare. The record table adds the joining commas and the line end.
TEST(CsvWriter, QuotesAFieldOnlyWhenItHoldsACommaAQuoteOrALineBreak) {
  struct Case {
    std::string_view value, written;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"", ""},
      {" a b ", " a b "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\rb", "\"a\rb\""},
      {"a\nb", "\"a\nb\""},
      {"a\r\n", "\"a\r\n\""},
      {"あい", "あい"},
      {"\x83\x5c\x82\xa0", "\x83\x5c\x82\xa0"},
  };
  for (const Case& c : cases) {
    // Starts with text in place to show that the function appends and leaves earlier content
    // alone.
    std::string out = "x";
    append_field(out, c.value);
    EXPECT_EQ(std::string_view(out).substr(1), c.written) << c.value;
    EXPECT_EQ(out[0], 'x');
  }
}

TEST(CsvWriter, JoinsFieldsWithCommasAndEndsWithTheLineEnd) {
  struct Case {
    std::vector<std::string_view> fields;
    std::string_view line_end, written;
  };
  // A single empty field is written as "" so that it differs from a record with no fields, which
  // is just the line end. Two empty fields need no quotes, since the comma already shows them.
  const std::vector<Case> cases = {
      {{"a", "b,c", "d"}, "\r\n", "a,\"b,c\",d\r\n"},
      {{"a"}, "\n", "a\n"},
      {{""}, "\n", "\"\"\n"},
      {{"", ""}, "\r", ",\r"},
      {{"", "", ""}, "", ",,"},
      {{}, "\r\n", "\r\n"},
      {{"判定", "標準体重"}, "", "判定,標準体重"},
  };
  for (const Case& c : cases) {
    std::string out = "x\n";
    append_record(out, c.fields, c.line_end);
    EXPECT_EQ(std::string_view(out).substr(2), c.written) << c.written;
    EXPECT_EQ(out.substr(0, 2), "x\n");
  }
}

}  // namespace
