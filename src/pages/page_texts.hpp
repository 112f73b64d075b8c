// SPDX-License-Identifier: MIT
// The body texts of the preface and the afterword, converted to Shift-JIS.
//
// Every body line has the exact width in bytes of its place on the page (a
// double-byte character is two bytes and two columns wide, a half-width
// character one) and ends with one half-width blank. The checks under each group keep it so when a
// text is edited: a line that grows, shrinks or loses its blank does not build.
#pragma once

#include <cstddef>
#include <string_view>

#include "codec/sjis.hpp"

namespace yoji::page_texts {

// Returns true when line is width bytes long and ends in exactly one blank.
constexpr bool fills(std::string_view line, std::size_t width) {
  return line.size() == width && line.size() >= 2 && line[line.size() - 1] == ' ' &&
         line[line.size() - 2] != ' ';
}

// Preface, paragraph 1 (rows 4 to 8): the new standard and why this program was made.
inline constexpr std::string_view kPrefaceParagraph1[] = {
    sj<u8"1997年11月3日の新聞は、厚生省の中央児童福祉審議会が4日に、1歳から5歳の幼 ">,
    sj<u8"児の「肥満」と「やせ」を判定する新基準の導入を決め、データを公表すると報 ">,
    sj<u8"じました。筆者はちょうど一年前、成人の肥満とやせによる死亡率の判定を発表 ">,
    sj<u8"しました。このプログラムは、それに関連して勉強のために作ったもので、この ">,
    sj<u8"データをもとに、家庭のパソコンで手軽に判定できるようにした試作版です。 ">,
};
static_assert(fills(kPrefaceParagraph1[0], 73));
static_assert(fills(kPrefaceParagraph1[1], 73));
static_assert(fills(kPrefaceParagraph1[2], 73));
static_assert(fills(kPrefaceParagraph1[3], 73));
static_assert(fills(kPrefaceParagraph1[4], 71));

// Preface, paragraph 2 (rows 10 to 21): the degree of obesity and the six classes.
inline constexpr std::string_view kPrefaceParagraph2[] = {
    sj<u8"身長別の標準体重は、全国乳幼児身体発育調査の結果から算出されています。 ">,
    sj<u8"肥満度は、実測体重から標準体重を引き、それを標準体重で割って百分率で表し ">,
    sj<u8"たものです。肥満度が+15%以上であれば肥満とされます。判定は、次の六段階に ">,
    sj<u8"分かれます。+30%以上は「太り過ぎ」、+20%以上+30%未満は「やや太り過ぎ」、 ">,
    sj<u8"+15%以上+20%未満は肥満の境界域に相当する「太りぎみ」、-15%以上+15%未満は ">,
    sj<u8"「普通」、-20%以上-15%未満は「やせ」、そして-20%未満は「やせ過ぎ」です。 ">,
    sj<u8"このうち、+30%以上の「太り過ぎ」と-20%未満の「やせ過ぎ」は「医療機関での ">,
    sj<u8"診察が必要」とされています。厚生省によると、肥満の幼児は約3%とみられます ">,
    sj<u8"が、毎年の調査データがないため、増えているのか減っているのか、その傾向は ">,
    sj<u8"はっきりしていません。幼児期の肥満は成人になってからも持ち越されやすく、 ">,
    sj<u8"そのまま肥満が続くと高血圧や糖尿病、心臓病などにつながります。そのため、 ">,
    sj<u8"5歳までの幼いうちから肥満を予防することが、注目されるようになりました。 ">,
};
static_assert(fills(kPrefaceParagraph2[0], 71));
static_assert(fills(kPrefaceParagraph2[1], 73));
static_assert(fills(kPrefaceParagraph2[2], 73));
static_assert(fills(kPrefaceParagraph2[3], 73));
static_assert(fills(kPrefaceParagraph2[4], 73));
static_assert(fills(kPrefaceParagraph2[5], 73));
static_assert(fills(kPrefaceParagraph2[6], 73));
static_assert(fills(kPrefaceParagraph2[7], 73));
static_assert(fills(kPrefaceParagraph2[8], 73));
static_assert(fills(kPrefaceParagraph2[9], 73));
static_assert(fills(kPrefaceParagraph2[10], 73));
static_assert(fills(kPrefaceParagraph2[11], 72));

// Afterword, the report (rows 6 to 15): what the council and the ministry said.
inline constexpr std::string_view kAfterwordReport[] = {
    sj<u8"新聞報道によれば、審議会の母子保健部会長である母子保健学の名誉教授は、 ">,
    sj<u8"この新基準について、次のように語っています。 ">,
    sj<u8"「この基準は、お母さんが子育てをするうえでの目安にしてもらうものです。 ">,
    sj<u8"肥満度が+15%以上になっても、ダイエットの必要はなく、心配もいりません。 ">,
    sj<u8"親御さんは不安がらずに、お子さんを外で遊ばせる機会を増やして下さい。い ">,
    sj<u8"ちばん心配なのは、数字がひとり歩きすることです。大切なのは、体重の急な ">,
    sj<u8"変化に気をつけることです。」 ">,
    sj<u8"厚生省の母子保健課は「幼児には個人差があるため、基準を弾力的に運用して ">,
    sj<u8"肥満とやせの早期発見に役立てます。ただし、2、3か月で体重が急に増えたり ">,
    sj<u8"減ったりしたら、病気のおそれがあり、注意が必要です」としています。 ">,
};
static_assert(fills(kAfterwordReport[0], 71));
static_assert(fills(kAfterwordReport[1], 45));
static_assert(fills(kAfterwordReport[2], 71));
static_assert(fills(kAfterwordReport[3], 71));
static_assert(fills(kAfterwordReport[4], 71));
static_assert(fills(kAfterwordReport[5], 71));
static_assert(fills(kAfterwordReport[6], 29));
static_assert(fills(kAfterwordReport[7], 71));
static_assert(fills(kAfterwordReport[8], 71));
static_assert(fills(kAfterwordReport[9], 67));

// Afterword, the closing remarks (rows 17 to 19): why this program was made.
inline constexpr std::string_view kAfterwordClosing[] = {
    sj<u8"家庭でも手軽に肥満とやせを判定できる新基準が公表されましたので、筆者は ">,
    sj<u8"これをパソコンで簡単に使えるようプログラムにまとめました。なお、肥満と ">,
    sj<u8"やせの境界域の判定には「あいまい解析」を用いています。 ">,
};
static_assert(fills(kAfterwordClosing[0], 71));
static_assert(fills(kAfterwordClosing[1], 71));
static_assert(fills(kAfterwordClosing[2], 55));

}  // namespace yoji::page_texts
