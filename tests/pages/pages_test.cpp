// SPDX-License-Identifier: MIT
// The preface and afterword pages: the keys that leave or redraw them, the
// rules every body line keeps, and the sequences the afterword sends before
// its prompt. From the menu to a page and back, and the end of the program
// from the afterword, are the shell's (tests/shell/program_test.cpp). What
// the pages show is recorded in tests/screens/preface.txt and afterword.txt with their
// attributes (sessions_test).
#include "pages/pages.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.hpp"
#include "support/iconv_oracle.hpp"
#include "support/scripted_keyboard.hpp"

namespace yoji {
namespace {

// Returns the text of CP932 bytes as UTF-8; nullopt when they are not CP932.
std::optional<std::string> cp932_to_utf8(std::string_view bytes) {
  sjis::test::Iconv to_utf8("UTF-8", "CP932");
  return to_utf8.convert(bytes);
}

// A text written at a place: ESC [ attribute m, ESC [ row ; column H, text.
struct Drawn {
  int row;
  int column;
  std::string text;  // up to the next ESC
};

// Returns every text written right after an attribute and a cursor position.
std::vector<Drawn> drawn_texts(std::string_view bytes) {
  std::vector<Drawn> drawn;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t m = bytes.find_first_not_of("0123456789;", at + 2);
    if (m == std::string_view::npos || bytes[m] != 'm' || bytes.substr(m + 1, 2) != "\x1b[")
      continue;
    int row = 0;
    int column = 0;
    std::size_t h = m + 3;
    while (h < bytes.size() && bytes[h] >= '0' && bytes[h] <= '9')
      row = row * 10 + (bytes[h++] - '0');
    if (h >= bytes.size() || bytes[h++] != ';') continue;
    while (h < bytes.size() && bytes[h] >= '0' && bytes[h] <= '9')
      column = column * 10 + (bytes[h++] - '0');
    if (h >= bytes.size() || bytes[h++] != 'H') continue;
    const std::size_t end = std::min(bytes.find('\x1b', h), bytes.size());
    drawn.push_back({row, column, std::string(bytes.substr(h, end - h))});
  }
  return drawn;
}

// Runs one page on the given keys; returns its output and the keys it left unread.
template <typename Page>
std::pair<std::string, std::string> run_page(Page page, std::string keys) {
  test::ScriptedKeyboard scripted(std::move(keys));
  page(scripted.context);
  return {scripted.output(), std::string(scripted.source.rest())};
}

std::string repeat(const std::string& pass, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += pass;
  return out;
}

TEST(Pages, BodyLinesAreShiftJisTextEndingInOneBlank) {
  struct Case {
    const char* page;
    void (*draw)(Context&);
    int body_column;
    std::size_t lines;
  };
  const Case cases[] = {{"preface", preface_page, 3, 17}, {"afterword", afterword_page, 4, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::size_t lines = 0;
    for (const Drawn& d : drawn_texts(run_page(c.draw, "m").first)) {
      if (d.column != c.body_column) continue;
      SCOPED_TRACE("row " + std::to_string(d.row));
      ++lines;
      EXPECT_TRUE(cp932_to_utf8(d.text).has_value()) << "not Shift-JIS";
      for (char ch : d.text) EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
      ASSERT_GE(d.text.size(), 2u);
      EXPECT_EQ(d.text.back(), ' ');
      EXPECT_NE(d.text[d.text.size() - 2], ' ');
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(AfterwordPage, SendsAttributeZeroAndItsTwoSequencesRightBeforeThePrompt) {
  // Attribute 0, the cursor shown twice, then the prompt's white at row 22, column 10.
  const std::string before_prompt = "\x1b[0m\x1b[?25h\x1b[?25h\x1b[37m\x1b[22;10H";
  const std::string page = run_page(afterword_page, "m").first;
  const std::vector<Drawn> drawn = drawn_texts(page);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(page.substr(page.size() - drawn.back().text.size() - before_prompt.size(),
                        before_prompt.size()),
            before_prompt);
}

// Keys other than "m" redraw the whole page silently; "m" leaves it. One
// pass of a page is what its recorded session (choice "1" or "0") writes.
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
  struct Page {
    const char* session;
    void (*draw)(Context&);
  };
  for (const Page page : {Page{"preface", preface_page}, Page{"afterword", afterword_page}}) {
    SCOPED_TRACE(page.session);
    const std::string pass = test::recorded_without_menu(page.session);
    ASSERT_FALSE(pass.empty());
    for (const Case& c : cases) {
      SCOPED_TRACE(test::escaped(c.keys));
      const auto [out, unread] = run_page(page.draw, c.keys);
      EXPECT_EQ(unread, "");
      EXPECT_EQ(out, repeat(pass, c.passes));
      EXPECT_EQ(out.find('\x07'), std::string::npos);
    }
  }
}

TEST(Pages, InputEndingOnAPageEndsTheWaitWithoutLeaving) {
  EXPECT_THROW(run_page(preface_page, "M"), EndOfInput);
  EXPECT_THROW(run_page(afterword_page, ""), EndOfInput);
}

}  // namespace
}  // namespace yoji
