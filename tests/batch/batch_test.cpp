// SPDX-License-Identifier: MIT
// The batch's pieces on their own: the values a nurse types, the figures as
// shown, the detection of the encoding, and a class list fed in any
// chunking giving the same bytes, and where each row of its output lies.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_judge.hpp"
#include "batch/child_fields.hpp"
#include "batch/child_judgement.hpp"
#include "batch/text_encoding.hpp"

namespace {

using yoji::Sex;
using namespace yoji::batch;

// The whole cell has to match once blanks around it are gone, the ideographic space U+3000 among
// them. Letter case and digit width don't matter, but "男女", "boys" and "12" give nothing although
// each begins with a valid value.
TEST(ChildFields, SexInDigitsAndWords) {
  const struct {
    const char* text;
    std::optional<Sex> sex;
  } cases[] = {
      {"1", Sex::Boy},        {"2", Sex::Girl},
      {"男", Sex::Boy},       {"女", Sex::Girl},
      {"男児", Sex::Boy},     {"女児", Sex::Girl},
      {"男の子", Sex::Boy},   {"女の子", Sex::Girl},
      {"M", Sex::Boy},        {"f", Sex::Girl},
      {" Boy ", Sex::Boy},    {"GIRL", Sex::Girl},
      {"male", Sex::Boy},     {"Female", Sex::Girl},
      {"１", Sex::Boy},       {"\u3000女\u3000", Sex::Girl},
      {"", std::nullopt},     {"3", std::nullopt},
      {"男女", std::nullopt}, {"boys", std::nullopt},
      {"12", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_sex(c.text), c.sex) << c.text;
}

// The unit may be missing, but another one is refused: "92kg" fails when cm is asked for. A bare
// trailing point passes ("13." is 13), while a sign, an exponent or a blank between digits makes
// the cell unreadable.
TEST(ChildFields, MeasuresInAsciiOrFullWidthWithAUnit) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"92", 92.0},           {"92.5", 92.5},        {" 92.5 cm", 92.5},
      {"92.5CM", 92.5},       {"９２．５", 92.5},    {"９２．５ｃｍ", 92.5},
      {"116.0", 116.0},       {"0.1", 0.1},          {"13.", 13.0},
      {"", std::nullopt},     {"cm", std::nullopt},  {"9 2", std::nullopt},
      {"1e2", std::nullopt},  {"-3", std::nullopt},  {"1.2.3", std::nullopt},
      {"92kg", std::nullopt}, {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_measure(c.text, "cm"), c.value) << c.text;
  EXPECT_EQ(parse_measure("13.5ｋｇ", "kg"), 13.5);
  // The nearest double to the decimal, as the classic program's entry reads it.
  EXPECT_EQ(parse_measure("23.52", "kg"), 23.52);
  EXPECT_EQ(parse_age("４歳"), 4);
  EXPECT_EQ(parse_age("3才"), 3);
  EXPECT_EQ(parse_age("three"), std::nullopt);
}

// The first argument counts units of the last decimal: 1295 with 2 decimals is 12.95. The flag
// adds a plus to positive values only, so zero stays unsigned.
TEST(ChildJudgement, FiguresAsShown) {
  EXPECT_EQ(format_fixed(1295, 2), "12.95");
  EXPECT_EQ(format_fixed(5, 2), "0.05");
  EXPECT_EQ(format_fixed(4, 1, true), "+0.4");
  EXPECT_EQ(format_fixed(-1, 1, true), "-0.1");
  EXPECT_EQ(format_fixed(0, 1, true), "0.0");
  EXPECT_EQ(format_fixed(-300, 1, true), "-30.0");
  EXPECT_EQ(format_fixed(7, 0), "7");
  // The largest unsigned 32-bit value and the one after it: a step through 32 bits would give a
  // wrong figure in the second.
  EXPECT_EQ(format_fixed(4294967295, 0), "4294967295");
  EXPECT_EQ(format_fixed(4294967296, 1), "429496729.6");
  // The lowest 64-bit value, written as a subtraction because its magnitude does not fit a signed
  // literal; for the same reason, simply negating it would overflow.
  EXPECT_EQ(format_fixed(-9223372036854775807 - 1, 2), "-92233720368547758.08");
  // 10 to the power of 20 exceeds 64 bits, so no 64-bit divisor can split off these decimals; the
  // digits must be padded with zeros.
  EXPECT_EQ(format_fixed(12, 20), "0.00000000000000000012");
}

TEST(ChildJudgement, ExtremesAndTheUnjudgeableCallForADoctor) {
  EXPECT_FALSE(judge_child(Sex::Girl, 92, 13).see_doctor);
  EXPECT_TRUE(judge_child(Sex::Boy, 116.0, 26.7).see_doctor);  // 1997 太り過ぎ
  EXPECT_TRUE(judge_child(Sex::Boy, 117.5, 2.0).see_doctor);   // 1997 判定不能
  // At 117.5 cm the 1997 table still has a judgement to refuse (判定不能); half a centimetre more is
  // outside it (範囲外), whatever the weight.
  EXPECT_EQ(table_class_name(judge_child(Sex::Boy, 117.5, 2.0).table_1997), "判定不能");
  EXPECT_EQ(table_class_name(judge_child(Sex::Boy, 118.0, 20).table_1997), "範囲外");
  EXPECT_EQ(survey_class_name(judge_child(Sex::Boy, 120.5, 20).survey_2023), "範囲外");
}

// Returns the output of a batch over input fed in chunks of size bytes.
std::string judged(const std::string& input, std::size_t size,
                   std::optional<Encoding> encoding = std::nullopt) {
  std::string out;
  BatchJudge judge(encoding, {[&](std::string_view bytes) { out += bytes; }, {}, {}});
  // substr shortens the last chunk by itself. The size must not be 0, or the loop would never
  // advance.
  for (std::size_t at = 0; at < input.size(); at += size) judge.feed(input.substr(at, size));
  // A last row without a line end is known to be complete only here, so out is read after this
  // call.
  judge.finish();
  return out;
}

TEST(BatchJudge, AnyChunkingGivesTheSameBytes) {
  // A line break inside a quoted cell, CRLF line ends, characters of three bytes and an unended
  // last row: a chunk of one byte cuts through all of them, and through the BOM.
  const std::string list =
      "\xEF\xBB\xBF"
      "氏名,性別,身長,体重\r\n\"a,\r\nb\",女,92,13\r\nc,1,116.0,26.7";
  const std::string whole = judged(list, list.size());
  ASSERT_TRUE(
      whole.starts_with("\xEF\xBB\xBF"
                        "氏名,性別,身長,体重,判定_1997,"))
      << whole;
  EXPECT_TRUE(whole.ends_with(",要,")) << "no line end after the last row, as in the input";
  for (const std::size_t size : {1u, 2u, 3u, 7u, 64u}) EXPECT_EQ(judged(list, size), whole) << size;
}

TEST(BatchJudge, ReportsEachRowsPlaceAndClasses) {
  const std::string list =
      "\xEF\xBB\xBF"
      "性別,身長,体重\r\n女,92,13\r\n\r\n,,\r\nx,90,13\r\n1,69.9,8\r\n2,\"100,5\",40";
  // Offsets and sizes are in bytes of the output, without the line end: the header starts at 3,
  // after the BOM, and is 157 long, so with CRLF the next row starts at 162. From 227, the CRLF,
  // the blank line (2) and the empty row with its ten added cells (14) lead to 245.
  struct Expected {
    std::size_t offset, size;
    bool header;
    std::string_view classes[3];
    std::string_view text;
  };
  // After the BOM; the blank line and the row of empty cells are not reported.
  const Expected expected[] = {
      {3,
       157,
       true,
       {"", "", ""},
       "性別,身長,体重,判定_1997,標準体重_1997,標準体重_2000,肥満度_2000,判定_2000,"
       "標準体重_2023,肥満度_2023,判定_2023,受診,エラー"},
      {162,
       65,
       false,
       {"標準", "ふつう", "ふつう"},
       "女,92,13,標準,12.5,13.02,-0.1,ふつう,12.95,+0.4,ふつう,,"},
      {245, 41, false, {"", "", ""}, "x,90,13,,,,,,,,,,性別が読めません"},
      {288, 45, false, {"範囲外", "範囲外", "範囲外"}, "1,69.9,8,範囲外,,,,範囲外,,,範囲外,,"},
      {335,
       88,
       false,
       {"", "", ""},
       "2,\"100,5\",40,,,,,,,,,,身長が読めません、体重が2.0～35.0kgの範囲外です"},
  };
  for (const std::size_t chunk : {1u, 7u, 1000u}) {
    std::string out;
    std::vector<OutputRow> rows;
    // The rows are kept and compared after finish, so what an OutputRow holds must stay valid
    // beyond its callback.
    BatchJudge judge(std::nullopt, {[&](std::string_view bytes) { out += bytes; },
                                    {},
                                    {},
                                    [&](const OutputRow& row) { rows.push_back(row); }});
    // Without an output callback the judge keeps the output whole, the same bytes.
    BatchJudge keeping(std::nullopt, {});
    for (std::size_t at = 0; at < list.size(); at += chunk) {
      judge.feed(list.substr(at, chunk));
      keeping.feed(list.substr(at, chunk));
    }
    judge.finish();
    keeping.finish();
    EXPECT_EQ(keeping.kept_output(), out) << chunk;
    // Fatal, because the loop below indexes expected by the number of rows reported.
    ASSERT_EQ(rows.size(), std::size(expected)) << chunk;
    // The last row ends the output, 335 + 88 = 423, with no line end, as the input has none.
    EXPECT_EQ(out.size(), 423u) << chunk;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Expected& e = expected[i];
      EXPECT_EQ(rows[i].offset, e.offset) << chunk << " row " << i;
      EXPECT_EQ(rows[i].size, e.size) << chunk << " row " << i;
      EXPECT_EQ(rows[i].header, e.header) << chunk << " row " << i;
      for (std::size_t s = 0; s < 3; ++s)
        EXPECT_EQ(rows[i].classes[s], e.classes[s]) << i << " " << s;
      EXPECT_EQ(out.substr(rows[i].offset, rows[i].size), e.text) << chunk << " row " << i;
    }
  }
}

TEST(BatchJudge, DetectsCp932AndWritesIt) {
  // 性別,身長,体重 / 女,92,13 in CP932.
  const std::string list = "\x90\xab\x95\xca,\x90\x67\x92\xb7,\x91\xcc\x8f\x64\n\x8f\x97,92,13\n";
  // 0x90 can only continue a character in UTF-8, never start one, so the first byte already rules
  // UTF-8 out.
  EXPECT_FALSE(is_utf8(list));
  const std::string out = judged(list, 5);
  // The list's own cells come back byte for byte; the added names and classes are converted to
  // CP932, and lines end in LF as in the input.
  EXPECT_EQ(out, list.substr(0, list.find('\n')) + "," +
                     from_utf8("判定_1997,標準体重_1997,標準体重_2000,肥満度_2000,判定_2000,"
                               "標準体重_2023,肥満度_2023,判定_2023,受診,エラー",
                               Encoding::Cp932) +
                     "\n\x8f\x97,92,13," + from_utf8("標準", Encoding::Cp932) +
                     ",12.5,13.02,-0.1," + from_utf8("ふつう", Encoding::Cp932) + ",12.95,+0.4," +
                     from_utf8("ふつう", Encoding::Cp932) + ",,\n");
}

TEST(BatchJudge, HeadersMayCarryAUnitInBrackets) {
  const std::string out = judged("性別,身長（ｃｍ）,体重(kg)\n女,92,13\n", 4);
  EXPECT_EQ(out.substr(out.find('\n') + 1),
            "女,92,13,標準,12.5,13.02,-0.1,ふつう,12.95,+0.4,ふつう,,\n");
  // The added columns take their language from the header: English names here give class_1997
  // instead of 判定_1997.
  const std::string english = judged("Sex,Height [cm],Weight (kg)\n2,92,13\n", 64);
  EXPECT_TRUE(english.starts_with("Sex,Height [cm],Weight (kg),class_1997,")) << english;
}

TEST(BatchJudge, MalformedBytesInAUtf8ListAreUnreadableValues) {
  // The encoding is named because these bytes are not valid UTF-8. The literal is split before the
  // 2 so that it is not read as part of the hex escape.
  const std::string out = judged(
      "性別,身長,体重\n\xff,92,13\n女,9\xe3\x81"
      "2,13\n",
      64, Encoding::Utf8);
  // The malformed bytes are passed on unchanged, and each bad row gets its own error while the
  // batch goes on.
  EXPECT_EQ(out.substr(out.find('\n') + 1),
            "\xff,92,13,,,,,,,,,,性別が読めません\n女,9\xe3\x81"
            "2,13,,,,,,,,,,身長が読めません\n");
}

TEST(BatchJudge, AListWithoutItsColumnsFails) {
  std::string out;
  BatchJudge judge(std::nullopt, {[&](std::string_view bytes) { out += bytes; }, {}, {}});
  judge.feed("name,height\nx,90\n");
  judge.finish();
  // One message names both absent columns; height was found by its English name.
  EXPECT_EQ(judge.failure(), "見出しに次の列がありません (missing columns): 性別/sex 体重/weight");
  // Not even the header is written, so a failed list leaves no partial output.
  EXPECT_TRUE(out.empty());
}

TEST(TextEncoding, Cp932BothWays) {
  EXPECT_EQ(to_utf8("\x8f\x97\xb1", Encoding::Cp932), "女ｱ");
  EXPECT_EQ(from_utf8("女ｱ～", Encoding::Cp932), "\x8f\x97\xb1\x81\x60");
  // A byte that stands for no character becomes U+FFFD instead of being dropped.
  EXPECT_EQ(to_utf8("\x80", Encoding::Cp932), "\uFFFD");
  // Two wide characters at 2 columns each, a space and two letters: 4 + 1 + 2 = 7.
  EXPECT_EQ(display_width("基準 ab"), 7u);
}

}  // namespace
