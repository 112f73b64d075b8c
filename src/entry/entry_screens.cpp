// SPDX-License-Identifier: MIT
#include "entry/entry_screens.hpp"

#include <array>
#include <initializer_list>
#include <string_view>

#include "codec/sjis.hpp"
#include "entry/questions.hpp"
#include "result_screens/result_screens.hpp"

namespace yoji {

namespace {

// A banner line put together from runs of half-width blanks and texts, so
// that every blank is counted where the line is written down.
struct BannerText {
  // The array has a fixed size so that a line can be built in a constant expression; the bytes
  // from size on are zero and not part of the text.
  std::array<char, 64> bytes{};
  std::size_t size = 0;
  // The view points into this object, so it is valid as long as the object lives. The screen
  // tables below take views of namespace constants for that reason.
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

// A run of blanks (text empty) or a text (blanks 0).
struct Piece {
  int blanks;
  std::string_view text;
};

constexpr Piece blanks(int n) {
  return {n, {}};
}
constexpr Piece text(std::string_view t) {
  return {0, t};
}

// Returns the pieces one after the other; fails to compile past 64 bytes.
constexpr BannerText banner_text(std::initializer_list<Piece> pieces) {
  BannerText line;
  for (const Piece& piece : pieces) {
    // at() throws past the end of the array, and a throw cannot be part of a constant expression;
    // that turns a line that is too long into a compile error.
    for (int i = 0; i < piece.blanks; ++i) line.bytes.at(line.size++) = ' ';
    for (char c : piece.text) line.bytes.at(line.size++) = c;
  }
  return line;
}

// The block letters KOV, "■" being two columns wide.
constexpr std::string_view kBlock = sj<u8"■">;
constexpr std::string_view kBlocks = sj<u8"■■■">;

// One element for each row of the letters, top to bottom. A block is two bytes and two columns
// wide, so bytes count as columns: the first row is 6+2+6+2+4+6+4+2+6+2+18 = 58.
constexpr BannerText kLetters[] = {
    banner_text({blanks(6), text(kBlock), blanks(6), text(kBlock), blanks(4), text(kBlocks),
                 blanks(4), text(kBlock), blanks(6), text(kBlock), blanks(18)}),
    banner_text({blanks(6), text(kBlock), blanks(4), text(kBlock), blanks(4), text(kBlock),
                 blanks(6), text(kBlock), blanks(2), text(kBlock), blanks(6), text(kBlock),
                 blanks(18)}),
    banner_text({blanks(6), text(kBlocks), blanks(6), text(kBlock), blanks(6), text(kBlock),
                 blanks(2), text(kBlock), blanks(6), text(kBlock), blanks(18)}),
    banner_text({blanks(6), text(kBlock), blanks(4), text(kBlock), blanks(4), text(kBlock),
                 blanks(6), text(kBlock), blanks(4), text(kBlock), blanks(2), text(kBlock),
                 blanks(1), text("FOR INFANT."), blanks(8)}),
    banner_text({blanks(6), text(kBlock), blanks(6), text(kBlock), blanks(4), text(kBlocks),
                 blanks(8), text(kBlock), blanks(3), text("PERT 2"), blanks(13)}),
};

// Equal sizes keep the letters aligned and let each row write over the same columns, 10 to 67 when
// drawn from column 10.
static_assert(kLetters[0].size == 58 && kLetters[1].size == 58 && kLetters[2].size == 58 &&
              kLetters[3].size == 58 && kLetters[4].size == 58);
// Both small texts start at offset 39, which is screen column 49, so they stand one below the
// other. A changed blank count to their left breaks these checks.
static_assert(kLetters[3].view().substr(39, 11) == "FOR INFANT.");
static_assert(kLetters[4].view().substr(39, 6) == "PERT 2");

constexpr BannerText kAgeNote =
    banner_text({blanks(6), text(sj<u8"備考：年齢入力は男女共１歳から５歳まで">), blanks(14)});
constexpr BannerText kHeightNote =
    banner_text({blanks(12), text(sj<u8"身長入力は７０．１－１１７．５cm">), blanks(13)});
// The notes hold 19 full-width characters (38 bytes) and 15 full-width plus "cm" (32 bytes):
// 6+38+14 = 58 and 12+32+13 = 57.
static_assert(kAgeNote.size == 58 && kHeightNote.size == 57);

constexpr ScreenLine kBannerLines[] = {
    {32, {1, 10}, sj<u8"幼児の「肥満」と「やせ」の簡易判定">},
    {37, {3, 10}, sj<u8" 1997-11-4 厚生省中央児童福祉審議会の新基準">},
    {37, {4, 10}, kLetters[0].view()},
    {37, {5, 10}, kLetters[1].view()},
    {37, {6, 10}, kLetters[2].view()},
    {37, {7, 10}, kLetters[3].view()},
    {37, {8, 10}, kLetters[4].view()},
    {37, {9, 10}, kAgeNote.view()},
    {37, {10, 10}, kHeightNote.view()},
};
constexpr auto kBanner = screen_table<kBannerLines>();

constexpr ScreenLine kInstructionsLines[] = {
    {{7, 32}, {11, 19}, sj<u8"ご面倒ですが，幼児の身長／体重を入力して下さい">},
    {32, {21, 19}, sj<u8"（注）←キーで訂正,リターン・キーでＯＫ">},
};
constexpr auto kInstructions = screen_table<kInstructionsLines>();

constexpr ScreenLine kAnnouncementLines[] = {
    {0, {14, 16}, sj<u8"ただいま入力された幼児の身長と体重のデータ">},
    {0, {16, 16}, sj<u8"から「肥満」か？「やせ」か？の判定をいたします。">},
    {33, {18, 16}, sj<u8"RET して下さい。">},
};
constexpr auto kAnnouncement = screen_table<kAnnouncementLines>();

// Written between the sex and the age, and between the height and the weight.
constexpr std::string_view kEchoSeparator = sj<u8"・">;
constexpr ScreenLine kEchoPromptLines[] = {{33, {21, 10}, sj<u8"RETキーを押して下さい。">}};
constexpr auto kEchoPrompt = screen_table<kEchoPromptLines>();

// The frame leaves columns 3 to 30 inside it; echo line 2 with a height of six
// characters and a weight of five must fit there.
static_assert(sj<u8"[身長">.size() + 6 + 2 + kEchoSeparator.size() + sj<u8"体重">.size() + 5 + 3 <=
              28);

}  // namespace

// The questions come first and the judgement last, since judge_entry needs the complete record.
// The end of the keyboard input is thrown as an exception and leaves this function at whichever
// question or key wait it occurs.
void entry_run(Context& context, JudgementObserver* observer) {
  if (observer) observer->entry_started();
  Console& console = context.console;
  console.after_entry_sequence();
  console.startup_sequence();
  console.clear_screen();
  draw_banner(console);
  show_entry_instructions(console);
  const Entry entry = ask_all_questions(context);
  // Clearing removes the instructions, which clear_question_area does not reach; the banner goes
  // with them and has to be drawn again for the announcement.
  console.clear_screen();
  draw_banner(console);
  announce_judgement(context);
  show_entry_echo(context, entry);
  judge_entry(context, entry, observer);
}

// The frame must come first: it starts on row 1, where the title is written too, and the title has
// to replace the stars there.
void draw_banner(Console& console) {
  console.draw_star_frame(37, {1, 1}, 23, 39);
  console.show_lines(kBanner);
}

// Rows 11 and 21 lie outside rows 14 to 19, which are blanked after each question, so drawing the
// instructions once is enough for all four.
void show_entry_instructions(Console& console) {
  console.show_lines(kInstructions);
}

void announce_judgement(Context& context) {
  context.console.show_lines(kAnnouncement);
  // The key is a pause and its value is dropped.
  context.keyboard.read_key();
}

void show_entry_echo(Context& context, const Entry& entry) {
  Console& console = context.console;
  console.clear_screen();
  console.draw_star_frame(33, {3, 0}, 4, 16);
  console.show_at(0, {4, 3},
                  {sj<u8"[">, display_name(entry.sex), kEchoSeparator, entry.age, sj<u8"歳]">});
  // At its longest this line takes 5+6+2+2+4+5+3 = 27 columns, for example with 117.5 and 35.0
  // well inside, and so stays left of the frame's right edge.
  console.show_at(0, {5, 3},
                  {sj<u8"[身長">, entry.height, sj<u8"cm">, kEchoSeparator, sj<u8"体重">,
                   entry.weight, sj<u8"kg]">});
  console.show_lines(kEchoPrompt);
  context.keyboard.read_key();
}

}  // namespace yoji
