// SPDX-License-Identifier: MIT
// The reader on hand-made inputs, one for each of its rules, fed whole and in
// pieces down to single bytes: fields, raw bytes, line ends and line numbers.
#include "csv/csv_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using yoji::csv::Reader;
using yoji::csv::Record;

// Each test feeds text to a Reader and compares the records its callback receives. read_all copies
// every record into a Got that owns its strings, so whole lists can be compared once the input is
// finished. The first test runs one table at several piece sizes, and the second moves a comma or
// CR along fields of growing length. The last two keep one Reader over several feed calls, to
// check when a record comes out and what finish resets.
struct Got {
  std::vector<std::string> fields;
  std::string raw;
  std::string line_end;
  std::size_t line;
  // Compares all four members, so a record with the right fields but a wrong line number or line
  // end still fails.
  bool operator==(const Got&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Got. The line end is shown as a byte count because a printed CR or LF could not
// be told apart.
void PrintTo(const Got& g, std::ostream* os) {
  *os << "{line " << g.line << ", raw \"" << g.raw << "\", end of " << g.line_end.size()
      << " bytes, fields";
  for (const std::string& f : g.fields) *os << " [" << f << "]";
  *os << "}";
}

// Returns the records of input, fed in pieces of chunk bytes.
std::vector<Got> read_all(std::string_view input, std::size_t chunk) {
  std::vector<Got> got;
  Reader reader([&](const Record& r) {
    got.push_back(
        {{r.fields.begin(), r.fields.end()}, std::string(r.raw), std::string(r.line_end), r.line});
  });
  // chunk must not be 0, or at would never advance. substr shortens the last piece: 7 bytes in
  // pieces of 3 are fed as 3, 3 and 1. Empty input makes no feed call at all.
  for (std::size_t at = 0; at < input.size(); at += chunk) reader.feed(input.substr(at, chunk));
  // Brings out a last record that has no line end, such as "a,b", whose line_end is then empty.
  reader.finish();
  return got;
}

struct Case {
  const char* what;
  std::string input;
  std::vector<Got> records;
};

using namespace std::string_literals;

const std::vector<Case> kCases = {
    {"plain fields and LF",
     "a,b,c\nd,e,f\n",
     {{{"a", "b", "c"}, "a,b,c", "\n", 1}, {{"d", "e", "f"}, "d,e,f", "\n", 2}}},
    {"CRLF", "a,b\r\nc\r\n", {{{"a", "b"}, "a,b", "\r\n", 1}, {{"c"}, "c", "\r\n", 2}}},
    {"lone CR", "a\rb\r", {{{"a"}, "a", "\r", 1}, {{"b"}, "b", "\r", 2}}},
    {"mixed ends",
     "a\r\r\nb\n\rc",
     {{{"a"}, "a", "\r", 1},
      {{}, "", "\r\n", 2},
      {{"b"}, "b", "\n", 3},
      {{}, "", "\r", 4},
      {{"c"}, "c", "", 5}}},
    {"no line end at the end", "a,b", {{{"a", "b"}, "a,b", "", 1}}},
    {"empty input", "", {}},
    {"only a line end", "\n", {{{}, "", "\n", 1}}},
    {"blank lines",
     "\n\r\n\ra\n",
     {{{}, "", "\n", 1}, {{}, "", "\r\n", 2}, {{}, "", "\r", 3}, {{"a"}, "a", "\n", 4}}},
    {"empty fields",
     ",\n\"\"\n,",
     {{{"", ""}, ",", "\n", 1}, {{""}, "\"\"", "\n", 2}, {{"", ""}, ",", "", 3}}},
    {"commas and line breaks in quotes",
     "\"a,b\",\"c\r\nd\ne\"\nx\n",
     {{{"a,b", "c\r\nd\ne"}, "\"a,b\",\"c\r\nd\ne\"", "\n", 1}, {{"x"}, "x", "\n", 4}}},
    {"doubled quotes",
     "\"say \"\"hi\"\"\",\"\"\"\"\n",
     {{{"say \"hi\"", "\""}, "\"say \"\"hi\"\"\",\"\"\"\"", "\n", 1}}},
    {"a quote inside an unquoted field",
     "ab\"c\"d, \"e\"\n",
     {{{"ab\"c\"d", " \"e\""}, "ab\"c\"d, \"e\"", "\n", 1}}},
    {"text after a closing quote",
     "\"ab\"cd,\"x\"y\"z\"\n",
     {{{"abcd", "xy\"z\""}, "\"ab\"cd,\"x\"y\"z\"", "\n", 1}}},
    {"quoted fields on lines of their own",
     "\"a\",\"b,c\",\"\"\r\n\"d\"e,f,\"\n",
     {{{"a", "b,c", ""}, "\"a\",\"b,c\",\"\"", "\r\n", 1},
      {{"de", "f", "\n"}, "\"d\"e,f,\"\n", "", 2}}},
    {"a CR inside quotes",
     "\"a\rb\",c\nd\n",
     {{{"a\rb", "c"}, "\"a\rb\",c", "\n", 1}, {{"d"}, "d", "\n", 3}}},
    {"a short value after a long one",
     "\"a long \"\"value\"\"\",b\n\"\"\"\",c\nd,e\n",
     {{{"a long \"value\"", "b"}, "\"a long \"\"value\"\"\",b", "\n", 1},
      {{"\"", "c"}, "\"\"\"\",c", "\n", 2},
      {{"d", "e"}, "d,e", "\n", 3}}},
    {"a closed quote at the end of input", "a,\"b\"", {{{"a", "b"}, "a,\"b\"", "", 1}}},
    {"an unclosed quote at the end of input", "a,\"b\nc", {{{"a", "b\nc"}, "a,\"b\nc", "", 1}}},
    {"an unclosed quote with a line end last",
     "x\n\"b\r\n",
     {{{"x"}, "x", "\n", 1}, {{"b\r\n"}, "\"b\r\n", "", 2}}},
    {"an unclosed empty quote", "a,\"", {{{"a", ""}, "a,\"", "", 1}}},
    {"a doubled quote left open", "\"a\"\"", {{{"a\""}, "\"a\"\"", "", 1}}},
    {"UTF-8 and CP932 bytes",
     "あ,\"い,う\"\n\x83\x5c,\x82\xa0\x81\x5c\r\n",
     {{{"あ", "い,う"}, "あ,\"い,う\"", "\n", 1},
      {{"\x83\x5c", "\x82\xa0\x81\x5c"}, "\x83\x5c,\x82\xa0\x81\x5c", "\r\n", 2}}},
    {"a NUL byte", "a\0b,c\n"s, {{{"a\0b"s, "c"}, "a\0b,c"s, "\n", 1}}},
};

TEST(CsvReader, ReadsEachCaseTheSameInAnyPieces) {
  for (const Case& c : kCases) {
    // The first size feeds the input whole, with max keeping it at least 1 for the empty input.
    // Single bytes split every CRLF and doubled quote between two feed calls.
    for (const std::size_t chunk : {std::max<std::size_t>(c.input.size(), 1), std::size_t{1},
                                    std::size_t{2}, std::size_t{3}}) {
      EXPECT_EQ(read_all(c.input, chunk), c.records) << c.what << ", pieces of " << chunk;
    }
  }
}

TEST(CsvReader, FindsACommaOrACrAtAnyPlaceInALongField) {
  for (std::size_t n = 0; n <= 17; ++n) {
    const std::string x(n, 'x');
    // Has n / 3 lead bytes before the last two, so it is valid UTF-8 just for n from 3 to 5. The
    // reader must pass the other lengths through unchanged as well.
    const std::string u8 = std::string(n / 3, '\xe3') + "\x81\x82";  // high bytes before it
    const std::vector<std::string> alone =  // x before a lone CR: a blank line when empty
        n == 0 ? std::vector<std::string>{} : std::vector<std::string>{x};
    const std::vector<Case> cases = {
        {"a comma", x + ",y\r\n", {{{x, "y"}, x + ",y", "\r\n", 1}}},
        {"a comma after high bytes", u8 + ",y\n", {{{u8, "y"}, u8 + ",y", "\n", 1}}},
        {"a lone CR", x + "\rz\n", {{alone, x, "\r", 1}, {{"z"}, "z", "\n", 2}}},
        {"a comma in quotes",
         "\"" + x + ",\",y\n",
         {{{x + ",", "y"}, "\"" + x + ",\",y", "\n", 1}}},
        {"a CR in quotes",
         "\"" + x + "\r\",y\nz\n",
         {{{x + "\r", "y"}, "\"" + x + "\r\",y", "\n", 1}, {{"z"}, "z", "\n", 3}}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(read_all(c.input, c.input.size()), c.records) << c.what << ", " << n << " bytes";
      EXPECT_EQ(read_all(c.input, 1), c.records)
          << c.what << ", " << n << " bytes, bytes one by one";
    }
  }
}

TEST(CsvReader, GivesARecordAsSoonAsItsLineEndIsKnown) {
  std::vector<std::string> raws;
  Reader reader([&](const Record& r) { raws.emplace_back(r.raw); });
  reader.feed("a\nb");
  EXPECT_EQ(raws, std::vector<std::string>{"a"});
  reader.feed(",c\r");  // a CR may be the first half of a CRLF
  EXPECT_EQ(raws, std::vector<std::string>{"a"});
  // The LF completes the CRLF and releases "b,c". The LF after d is inside quotes, so it ends
  // nothing.
  reader.feed("\n\"d\n");
  EXPECT_EQ(raws, (std::vector<std::string>{"a", "b,c"}));
  reader.feed("e\"\r");
  // The f shows that the CR before it stood alone, which releases the quoted record; f itself
  // waits for finish.
  reader.feed("f");
  EXPECT_EQ(raws, (std::vector<std::string>{"a", "b,c", "\"d\ne\""}));
  reader.finish();
  EXPECT_EQ(raws, (std::vector<std::string>{"a", "b,c", "\"d\ne\"", "f"}));
}

TEST(CsvReader, StartsAgainAfterFinish) {
  std::vector<std::size_t> lines;
  Reader reader([&](const Record& r) { lines.push_back(r.line); });
  reader.feed("a\nb\r");
  reader.finish();
  reader.feed("c\n");
  reader.finish();
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 1}));
}

}  // namespace
