// The preface and afterword pages: their byte streams, their body lines, the
// keys that leave or redraw them, and the end of the program from the afterword.
#include "pages/pages.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/questions.hpp"
#include "program_harness.hpp"
#include "shell/program.hpp"
#include "codec/sjis.hpp"

namespace yoji {
namespace {

const std::string kEsc = "\x1b";

// The fixed texts of the pages and the menu, as the program must show them.
constexpr std::string_view kPrefaceHeading = sj<u8" 幼児の「肥満」と「やせ」の判定 ">;
constexpr std::string_view kPrefacePrompt = sj<u8" メニューに戻る m とキーイン">;
constexpr std::string_view kAfterwordTitle = sj<u8"あとがき">;
constexpr std::string_view kAfterwordHeading1 =
    sj<u8"幼児の「肥満」と「やせ」の厚生省審議会の新基準 ">;
constexpr std::string_view kAfterwordHeading2 = sj<u8"1997-11-4 幼児(1歳-5歳)の身長別の標準体重">;
constexpr std::string_view kAfterwordPromptText = sj<u8" m と入力してＭＳ－ＤＯＳに戻る ">;

// Returns the text of CP932 bytes as UTF-8; nullopt when they are not CP932.
std::optional<std::string> cp932_to_utf8(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(bytes);
  std::string out(in.size() * 2 + 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

// One line of a page as it must appear: set by show_at at its place.
struct Expected {
  std::string attribute;  // the parameters of ESC [ ... m
  int row;
  int column;
  std::size_t width;                // bytes of the text
  std::optional<std::string> text;  // a fixed text; none for a body line
};

// Returns the body lines of a group: width in bytes for each row from first_row.
std::vector<Expected> body(std::string attribute, int first_row, int column,
                           std::vector<std::size_t> widths) {
  std::vector<Expected> lines;
  for (std::size_t i = 0; i < widths.size(); ++i)
    lines.push_back({attribute, first_row + static_cast<int>(i), column, widths[i], std::nullopt});
  return lines;
}

std::vector<Expected> preface_lines() {
  std::vector<Expected> lines{{"37", 2, 15, 32, std::string(kPrefaceHeading)}};
  for (auto& l : body("37", 4, 3, {73, 73, 73, 73, 71})) lines.push_back(l);
  for (auto& l : body("37", 10, 3, {71, 73, 73, 73, 73, 73, 73, 73, 73, 73, 73, 72}))
    lines.push_back(l);
  lines.push_back({"33", 23, 10, 28, std::string(kPrefacePrompt)});
  return lines;
}

std::vector<Expected> afterword_lines() {
  std::vector<Expected> lines{
      {"4;37", 1, 10, 8, std::string(kAfterwordTitle)},
      {"37", 3, 15, 47, std::string(kAfterwordHeading1)},
      {"37", 4, 15, 41, std::string(kAfterwordHeading2)},
  };
  for (auto& l : body("37", 6, 4, {71, 45, 71, 71, 71, 71, 29, 71, 71, 67})) lines.push_back(l);
  for (auto& l : body("36", 17, 4, {71, 71, 55})) lines.push_back(l);
  return lines;
}

// Returns the bytes the console sends before the afterword's prompt.
std::string before_prompt_bytes() {
  StringSink sink;
  Console console(sink);
  console.set_attributes(0);
  console.before_entry_sequence();
  console.closing_sequence();
  console.flush();
  return sink.text;
}

const std::string kAfterwordPrompt =
    kEsc + "[37m" + kEsc + "[22;10H" + std::string(kAfterwordPromptText);

// Checks the lines at the start of bytes, one after another; returns what follows.
std::string_view check_lines(std::string_view bytes, const std::vector<Expected>& lines) {
  for (const Expected& line : lines) {
    SCOPED_TRACE("row " + std::to_string(line.row));
    const std::string header = kEsc + "[" + line.attribute + "m" + kEsc + "[" +
                               std::to_string(line.row) + ";" + std::to_string(line.column) + "H";
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    bytes.remove_prefix(std::min(header.size(), bytes.size()));
    const std::string_view text = bytes.substr(0, bytes.find('\x1b'));
    bytes.remove_prefix(text.size());
    EXPECT_EQ(text.size(), line.width);
    if (line.text) {
      EXPECT_EQ(text, *line.text);
      continue;
    }
    // A body line: Shift-JIS text with no control bytes, ending in exactly one blank.
    EXPECT_TRUE(cp932_to_utf8(text).has_value()) << "not Shift-JIS";
    for (char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    if (text.size() < 2) continue;
    EXPECT_EQ(text.back(), ' ');
    EXPECT_NE(text[text.size() - 2], ' ');
  }
  return bytes;
}

// Runs one page on the given keys; returns its output and the next screen.
template <typename Page>
std::pair<std::string, Screen> run_page(Page page, std::string keys) {
  StringSink sink;
  Console console(sink);
  StringSource source(std::move(keys));
  Keyboard keyboard(source, console);
  Context context{console, keyboard};
  const Screen next = page(context);
  console.flush();
  return {sink.text, next};
}

std::string repeat(const std::string& pass, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += pass;
  return out;
}

TEST(PrefacePage, DrawsFrameHeadingBodyAndPromptInPlace) {
  const auto [out, next] = run_page(preface_page, "m");
  EXPECT_EQ(next, Screen::Menu);
  const std::string start = kEsc + "[2J" + test::star_frame("36", 1, 1, 23, 39);
  ASSERT_EQ(out.substr(0, start.size()), start);
  EXPECT_EQ(check_lines(std::string_view(out).substr(start.size()), preface_lines()), "");
}

TEST(AfterwordPage, DrawsFrameTitleBodySequencesAndPromptInPlace) {
  const auto [out, next] = run_page(afterword_page, "m");
  EXPECT_EQ(next, Screen::End);
  const std::string start = kEsc + "[2J" + test::star_frame("36", 1, 1, 23, 39);
  ASSERT_EQ(out.substr(0, start.size()), start);
  const std::string_view rest =
      check_lines(std::string_view(out).substr(start.size()), afterword_lines());
  EXPECT_EQ(rest, before_prompt_bytes() + kAfterwordPrompt);
}

// Keys other than "m" redraw the whole page silently; "m" leaves it.
TEST(Pages, OnlyLowerCaseMLeavesAndEveryOtherByteRedrawsSilently) {
  struct Case {
    std::string keys;
    int passes;
  };
  // A full-width "ｍ" arrives as two bytes, so it draws the page twice more.
  const std::vector<Case> cases = {
      {"m", 1},  {"Mm", 2},   {"\rm", 2},       {"\x1bm", 2},
      {"1m", 2}, {"0Mxm", 4}, {"\x82\x8dm", 3}, {" m", 2},
  };
  for (auto page : {preface_page, afterword_page}) {
    const std::string pass = run_page(page, "m").first;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.keys);
      const auto [out, next] = run_page(page, c.keys);
      EXPECT_EQ(out, repeat(pass, c.passes));
      EXPECT_EQ(out.find('\x07'), std::string::npos);
    }
  }
}

TEST(Pages, InputEndingOnAPageEndsTheWaitWithoutLeaving) {
  EXPECT_THROW(run_page(preface_page, "M"), EndOfInput);
  EXPECT_THROW(run_page(afterword_page, ""), EndOfInput);
}

TEST(Program, PrefaceLeadsBackToMenuAndAfterwordEndsWithClearedScreen) {
  StringSink sink;
  Console console(sink);
  StringSource source("1Mm0\rm");
  Keyboard keyboard(source, console);
  EXPECT_EQ(run_program(console, keyboard), 0);
  const std::string preface = run_page(preface_page, "m").first;
  const std::string afterword = run_page(afterword_page, "m").first;
  EXPECT_EQ(sink.text, test::menu_pass() + repeat(preface, 2) + test::menu_pass() +
                           repeat(afterword, 2) + kEsc + "[2J");
  EXPECT_TRUE(source.rest().empty());
}

TEST(Program, BuiltProgramEndsFromTheAfterwordWithExitCodeZero) {
  FILE* pipe = popen("printf '0m' | '" YOJI_PROGRAM "'", "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string afterword = run_page(afterword_page, "m").first;
  EXPECT_EQ(out, test::menu_pass() + afterword + kEsc + "[2J");
}

}  // namespace
}  // namespace yoji
