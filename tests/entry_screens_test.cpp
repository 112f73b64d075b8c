// Whole entry-and-judgement runs through the program: keys in, bytes out.
#include "entry/entry_screens.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "entry/entry_fields.hpp"
#include "terminal/keyboard.hpp"
#include "entry/questions.hpp"
#include "program_harness.hpp"
#include "codec/sjis.hpp"
#include "support/string_io.hpp"

namespace yoji {
namespace {

// The escape sequence takes the row first and then the column, both counted from 1: cursor(14, 15)
// gives ESC [14;15H.
std::string cursor(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The attribute goes out before the move and the text. Without text only the attribute and the
// position are set, which lets a caller add bytes of its own after it.
std::string at(std::string_view attribute, int row, int column, std::string_view text = {}) {
  return "\x1b[" + std::string(attribute) + "m" + cursor(row, column) + std::string(text);
}

// Returns the pieces one after the other.
std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out += piece;
  return out;
}

// With n at 0 or below the result is empty.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Both the question screen and the announcement begin with this after clearing. Runs are compared
// byte for byte, so the order of the rows and the trailing blanks in each text count.
std::string banner() {
  return test::star_frame("37", 1, 1, 23, 39) +
         at("32", 1, 10, sj<u8"幼児の「肥満」と「やせ」の簡易判定">) +
         at("37", 3, 10, sj<u8" 1997-11-4 厚生省中央児童福祉審議会の新基準">) +
         at("37", 4, 10, sj<u8"      ■      ■    ■■■    ■      ■                  ">) +
         at("37", 5, 10, sj<u8"      ■    ■    ■      ■  ■      ■                  ">) +
         at("37", 6, 10, sj<u8"      ■■■      ■      ■  ■      ■                  ">) +
         at("37", 7, 10, sj<u8"      ■    ■    ■      ■    ■  ■ FOR INFANT.        ">) +
         at("37", 8, 10, sj<u8"      ■      ■    ■■■        ■   PERT 2             ">) +
         at("37", 9, 10, sj<u8"      備考：年齢入力は男女共１歳から５歳まで              ">) +
         at("37", 10, 10, sj<u8"            身長入力は７０．１－１１７．５cm             ">);
}

// Rows 11 and 21 lie outside the rows that cleared_area blanks, so these texts are expected once
// per question screen, not once per question.
std::string instructions() {
  return at("7;32", 11, 19, sj<u8"ご面倒ですが，幼児の身長／体重を入力して下さい">) +
         at("32", 21, 19, sj<u8"（注）←キーで訂正,リターン・キーでＯＫ">);
}

// One attempt of a field, from its blanks to the end of the typed line.
std::string attempt(int row, int column, int width) {
  // The cursor returns to the start of the blanks before the bell and the before-entry sequence.
  // The newline and ESC [4l come after the line has ended. The typed keys themselves are not part
  // of the expected output.
  return cursor(row, column) + std::string(static_cast<std::size_t>(width), ' ') + cursor(row, column) +
         "\a\x1b[?25h\n\x1b[4l";
}

// The attribute is reset first so that the blanks carry no colour. Rows 14 to 19 are overwritten
// from column 15 to 66 (15 + 52 - 1), which covers the question and its field.
std::string cleared_area() {
  std::string out = "\x1b[0m";
  for (int row = 14; row <= 19; ++row) out += cursor(row, 15) + std::string(52, ' ');
  return out;
}

// The question screen with each question answered after the given attempts.
std::string questions(int sex_attempts = 1, int age_attempts = 1, int height_attempts = 1,
                      int weight_attempts = 1) {
  // A rejected answer repeats only its field, never the question text, and the area is cleared
  // once the answer is accepted. The unit of the weight question contains a NUL byte, so that
  // piece is built with an explicit length of 2; as a plain C string it would end before the NUL.
  return "\x1b[4l\x1b[?7h\x1b[2J" + banner() + instructions() +
         at("33", 14, 15, sj<u8"Ｑ. 幼児の性別を入力して下さい。">) +
         at("36", 16, 31, sj<u8" 男の子=====>1">) + at("36", 17, 31, sj<u8" 女の子=====>2">) +
         at("0", 19, 28, sj<u8"番号をどうぞ－－＞（  ） ">) +
         repeat(attempt(19, 48, 1), sex_attempts) + cleared_area() +
         at("33", 14, 28, sj<u8"Ｑ. おいくつになります？">) +
         at("0", 17, 28, sj<u8" お歳をどうぞ－－＞（  ） 歳">) +
         repeat(attempt(17, 50, 1), age_attempts) + cleared_area() +
         at("33", 14, 15, sj<u8"Ｑ. お子さんの身長は？">) +
         at("0", 19, 29, sj<u8" 身長の入力(㌢)-->(     )CM">) +
         repeat(attempt(19, 48, 5), height_attempts) + cleared_area() +
         at("33", 14, 27, sj<u8"Ｑ. お子さんの体重は？">) + at("0", 17, 28, sj<u8" 体重の入力(">) +
         std::string("\x87\x00", 2) + ")---->(     )KG" +
         repeat(attempt(17, 50, 4), weight_attempts) + cleared_area();
}

std::string announcement() {
  return "\x1b[2J" + banner() +
         at("0", 14, 16, sj<u8"ただいま入力された幼児の身長と体重のデータ">) +
         at("0", 16, 16, sj<u8"から「肥満」か？「やせ」か？の判定をいたします。">) +
         at("33", 18, 16, sj<u8"RET して下さい。">);
}

// The values are expected as the program shows them, not as typed: 14 becomes 14.0.
std::string echo(std::string_view name, std::string_view age, std::string_view height,
                 std::string_view weight) {
  const std::string_view separator = sj<u8"・">;
  return "\x1b[2J" + test::star_frame("33", 3, 0, 4, 16) +
         at("0", 4, 3, cat({"[", name, separator, age, sj<u8"歳]">})) +
         at("0", 5, 3, cat({sj<u8"[身長">, height, "cm", separator, sj<u8"体重">, weight, "kg]"})) +
         at("33", 21, 10, sj<u8"RETキーを押して下さい。">);
}

// Same words as the last line of the data echo, but at column 16 instead of 10. It stands apart
// from result because a key that is not accepted there draws it again.
const std::string kPrompt = at("33", 21, 16, sj<u8"RETキーを押して下さい。">);

// The bell comes between the clearing and the text. It is separate from the medical line because a
// weight that cannot be judged rings the bell without asking for an examination.
std::string result(bool bell, std::string_view attribute, std::string_view height,
                   std::string_view weight, std::string_view closing, bool medical) {
  return std::string("\x1b[2J") + (bell ? "\a" : "") +
         at(attribute, 10, 10,
            cat({sj<u8" 身長">, height, sj<u8" cmのお子さんの体重 ">, weight, closing})) +
         (medical ? at("0", 15, 12, sj<u8" 医療機関での診察が必要 !! ">) : "") + kPrompt;
}

constexpr std::string_view kBoy = sj<u8"男の子">;
constexpr std::string_view kGirl = sj<u8"女の子">;

// Runs the program on the keys until they run out; returns everything written.
std::string run(const std::string& keys) {
  // The exit code is checked with a non-fatal expectation, so the output is still returned and
  // compared when the code is wrong.
  const test::Session session = test::run_keys(keys);
  EXPECT_EQ(session.code, 0);
  return session.output;
}

const std::string kMenu = test::menu_pass();

// The first 2 picks the entry in the menu, then come 1 for a boy, age, height and weight. Next, a
// passes the announcement, b the data echo and the last CR the result.
TEST(EntryRun, FromTheMenuToTheResultAndBack) {
  EXPECT_EQ(run("21\r3\r116.0\r26.7\rab\r"),
            kMenu + questions() + announcement() + echo(kBoy, "3", "116.0", "26.7") +
                result(true, "5;31", "116.0", "26.7", sj<u8"kgは太り過ぎています。">, true) +
                kMenu);
}

// Each question gets two bad answers and then a good one: 3 and an empty line for the sex, 6 and 0
// for the age, 70 and 117.51 for the height, 1.99 and x for the weight. Hence three attempts each.
TEST(EntryRun, AsksBadAnswersAgainWithTheBell) {
  EXPECT_EQ(run("23\r\r2\r6\r0\r4\r70\r117.51\r95.5\r1.99\rx\r14\rab\r"),
            kMenu + questions(3, 3, 3, 3) + announcement() + echo(kGirl, "4", "95.5", "14.0") +
                result(false, "0", "95.5", "14.0", sj<u8"kgは標準体重にあります。">, false) +
                kMenu);
}

// The extra kPrompt in the expected output is the redraw after the LF; the last CR then leads back
// to the menu.
TEST(EntryRun, LeftoverBytesOfAnOverlongWeightPassTheNextScreens) {
  // 12.345 stores 12.34; 5 passes the announcement, CR the echo, LF the prompt once.
  EXPECT_EQ(run("21\r3\r116.0\r12.345\r\r"),
            kMenu + questions() + announcement() + echo(kBoy, "3", "116.0", "12.34") +
                result(true, "5;31", "116.0", "12.34", sj<u8"kgはやせ過ぎです。">, true) + kPrompt +
                kMenu);
}

TEST(EntryRun, LongestAnswersStayInsideTheEchoFrame) {
  const std::string out = run("22\r5\r100.25\r34.99\rab\r");
  // In Shift_JIS each of these full-width characters is two bytes and two columns, so the byte
  // count is also the width: 27 bytes from column 3 end at column 29.
  constexpr std::string_view line2 = sj<u8"[身長100.25cm・体重34.99kg]">;
  EXPECT_NE(out.find(cat({cursor(5, 3), line2})), std::string::npos);
  EXPECT_LE(3 + line2.size() - 1, 30u);  // the right side of the frame is at columns 31-32
}

// The second run differs from the first in every answer, so a value left over from the first would
// show in its echo or result.
TEST(EntryRun, RunsOneAfterAnotherFromAnEmptyRecord) {
  const std::string second =
      questions() + announcement() + echo(kGirl, "4", "95.5", "14.0") +
      result(false, "0", "95.5", "14.0", sj<u8"kgは標準体重にあります。">, false);
  EXPECT_EQ(run("21\r3\r116.0\r26.7\rab\r22\r4\r95.5\r14\rab\r"),
            kMenu + questions() + announcement() + echo(kBoy, "3", "116.0", "26.7") +
                result(true, "5;31", "116.0", "26.7", sj<u8"kgは太り過ぎています。">, true) +
                kMenu + second + kMenu);
}

// 117.5 and 2 are both accepted as input, so the refusal comes from the judgement and not from the
// fields.
TEST(EntryRun, AWeightNoRowCanJudgeEndsOnItsOwnScreen) {
  EXPECT_EQ(run("21\r1\r117.5\r2\rab\r"),
            kMenu + questions() + announcement() + echo(kBoy, "1", "117.5", "2.0") +
                result(true, "0", "117.5", "2.0", sj<u8"kgは標準体重表で判定できません。">, false) +
                kMenu);
}

}  // namespace
}  // namespace yoji
