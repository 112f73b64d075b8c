// SPDX-License-Identifier: MIT
#include "pages/pages.hpp"

#include "codec/sjis.hpp"
#include "pages/page_texts.hpp"

namespace yoji {

using namespace yoji::page_texts;

namespace {

constexpr Attribute kFrameAttribute = 36;
constexpr Position kFramePosition{1, 1};
// The frame covers rows 1 to 23.
constexpr int kFrameRows = 23;
// Each frame cell is two columns wide, so 39 cells fill columns 1 to 78 and the right edge starts
// at column 77. A 73-byte body line from column 3 ends at column 75, clear of that edge.
constexpr int kFrameCells = 39;
// Compared exactly, so a capital M counts as another key.
constexpr char kLeaveKey = 'm';

// The prompt has to stay last: show_lines leaves the cursor behind the last text it writes, and
// the key is echoed there.
constexpr ScreenLine kPrefaceLines[] = {
    {37, {2, 15}, sj<u8" 幼児の「肥満」と「やせ」の判定 ">},
    {37, {4, 3}, kPrefaceParagraph1[0]},
    {37, {5, 3}, kPrefaceParagraph1[1]},
    {37, {6, 3}, kPrefaceParagraph1[2]},
    {37, {7, 3}, kPrefaceParagraph1[3]},
    {37, {8, 3}, kPrefaceParagraph1[4]},
    {37, {10, 3}, kPrefaceParagraph2[0]},
    {37, {11, 3}, kPrefaceParagraph2[1]},
    {37, {12, 3}, kPrefaceParagraph2[2]},
    {37, {13, 3}, kPrefaceParagraph2[3]},
    {37, {14, 3}, kPrefaceParagraph2[4]},
    {37, {15, 3}, kPrefaceParagraph2[5]},
    {37, {16, 3}, kPrefaceParagraph2[6]},
    {37, {17, 3}, kPrefaceParagraph2[7]},
    {37, {18, 3}, kPrefaceParagraph2[8]},
    {37, {19, 3}, kPrefaceParagraph2[9]},
    {37, {20, 3}, kPrefaceParagraph2[10]},
    {37, {21, 3}, kPrefaceParagraph2[11]},
    // Written over the bottom edge of the frame; the key is echoed at column 38.
    {33, {23, 10}, sj<u8" メニューに戻る m とキーイン">},
};
constexpr auto kPreface = screen_table<kPrefaceLines>();
static_assert(kPrefaceLines[0].text.size() == 32);
// Holds the echo column: 28 bytes from column 10 end at column 37. A longer prompt would move the
// echo.
static_assert(kPrefaceLines[18].text.size() == 28);

// The prompt is not in this table because an attribute reset and two control sequences are sent
// between the body and it.
constexpr ScreenLine kAfterwordLines[] = {
    // Written over the top edge of the frame, underlined.
    {{4, 37}, {1, 10}, sj<u8"あとがき">},
    {37, {3, 15}, sj<u8"幼児の「肥満」と「やせ」の厚生省審議会の新基準 ">},
    {37, {4, 15}, sj<u8"1997-11-4 幼児(1歳-5歳)の身長別の標準体重">},
    {37, {6, 4}, kAfterwordReport[0]},
    {37, {7, 4}, kAfterwordReport[1]},
    {37, {8, 4}, kAfterwordReport[2]},
    {37, {9, 4}, kAfterwordReport[3]},
    {37, {10, 4}, kAfterwordReport[4]},
    {37, {11, 4}, kAfterwordReport[5]},
    {37, {12, 4}, kAfterwordReport[6]},
    {37, {13, 4}, kAfterwordReport[7]},
    {37, {14, 4}, kAfterwordReport[8]},
    {37, {15, 4}, kAfterwordReport[9]},
    {36, {17, 4}, kAfterwordClosing[0]},
    {36, {18, 4}, kAfterwordClosing[1]},
    {36, {19, 4}, kAfterwordClosing[2]},
};
constexpr auto kAfterword = screen_table<kAfterwordLines>();
static_assert(kAfterwordLines[0].text.size() == 8);
static_assert(kAfterwordLines[1].text.size() == 47);
static_assert(kAfterwordLines[2].text.size() == 41);

// The key is echoed at row 22, column 42, in white.
constexpr ScreenLine kAfterwordPromptLines[] = {
    {37, {22, 10}, sj<u8" m と入力してＭＳ－ＤＯＳに戻る ">},
};
constexpr auto kAfterwordPrompt = screen_table<kAfterwordPromptLines>();
static_assert(kAfterwordPromptLines[0].text.size() == 32);

// Clears the screen and draws the star frame around the whole working area.
void draw_page_frame(Console& console) {
  console.clear_screen();
  console.draw_star_frame(kFrameAttribute, kFramePosition, kFrameRows, kFrameCells);
}

}  // namespace

void preface_page(Context& context) {
  do {
    // The frame goes first, since the prompt in row 23 replaces part of its bottom edge and would
    // be overdrawn in the other order.
    draw_page_frame(context.console);
    context.console.show_lines(kPreface);
  } while (context.keyboard.read_key() != kLeaveKey);
}

void afterword_page(Context& context) {
  do {
    draw_page_frame(context.console);
    context.console.show_lines(kAfterword);
    // Ends the underline that the heading switched on. The prompt sends only colour 37, which
    // changes the colour and would leave the underline on.
    context.console.set_attributes(0);
    // This call and the next send the same bytes, ESC [ ? 25 h, so the cursor is visible while the
    // page waits.
    context.console.before_entry_sequence();
    context.console.closing_sequence();
    context.console.show_lines(kAfterwordPrompt);
  } while (context.keyboard.read_key() != kLeaveKey);
}

}  // namespace yoji
