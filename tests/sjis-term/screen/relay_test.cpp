// SPDX-License-Identifier: MIT
// The relay on its own: bytes in, bytes out, with no descriptor.
#include "sjis-term/screen/relay.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sjis_term {
namespace {

using yoji::sjis::Ambiguous;

// Rows come first, then columns. This is also the least that program_size gives below, so a
// terminal of this size gets no notice.
constexpr Size kScreen{24, 80};

TEST(Relay, ShowsTheProgramsBytesConvertedInTheChosenColours) {
  struct Case {
    const char* name;
    Colors colors;
    std::string program;  // in one or two reads, split at '|'
    std::string shown;
  };
  const Case cases[] = {
      {"the console's colours first", Colors::Console, "A", "\x1b[0;37;40mA"},
      {"a reset gets them back", Colors::Console, "\x1b[0mB", "\x1b[0;37;40m\x1b[0;37;40mB"},
      {"the terminal's own", Colors::Terminal, "\x1b[0mB", "\x1b[0mB"},
      {"a pair split across reads", Colors::Terminal, "\x81|\x99X", "\u2606 X"},
      {"a sequence split across reads", Colors::Console, "\x1b[|mC", "\x1b[0;37;40m\x1b[0;37;40mC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh relay, since the opening colours come out once per stream and half a
    // character may be held between reads. The false means no screen model is kept.
    Relay relay(Ambiguous::Narrow, c.colors, false, kScreen);
    std::string shown;
    const std::string program = c.program;
    // The bar marks the cut and is dropped: "\x81|\x99X" is read as "\x81", then "\x99X". A case's
    // program therefore cannot contain a bar of its own.
    const auto bar = program.find('|');
    for (const std::string& read :
         bar == std::string::npos
             ? std::vector<std::string>{program}
             : std::vector<std::string>{program.substr(0, bar), program.substr(bar + 1)}) {
      shown += relay.show(read);
      relay.remember();
    }
    // Only the joined output is compared, not which read produced it. Without finish, bytes still
    // held at the end would be absent here.
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(Relay, AWideTerminalShowsAmbiguousCharactersAsTheyAre) {
  Relay relay(Ambiguous::Wide, Colors::Terminal, false, kScreen);
  // No blank follows the star, unlike the narrow case above, because this terminal already gives
  // it two cells.
  EXPECT_EQ(relay.show("\x81\x99X"), "\u2606X");
}

TEST(Relay, KeysReachTheProgramInShiftJis) {
  Relay relay(Ambiguous::Narrow, Colors::Terminal, true, kScreen);
  EXPECT_EQ(relay.start(kScreen), "");
  const KeysOut out = relay.keys("1\u2606");
  EXPECT_EQ(out.program, "1\x81\x99");
  EXPECT_EQ(out.screen, "");
}

TEST(Relay, WhileTheNoticeShowsKeysAreHeldWithTheBellAndOnlyCtrlCGetsThrough) {
  Relay relay(Ambiguous::Narrow, Colors::Terminal, true, kScreen);
  // The notice on one line would take 39 + 1 + 38 = 78 columns, more than the 70 here, so it
  // breaks before the English.
  const std::string notice(relay.start({20, 70}));
  EXPECT_EQ(notice,
            "\x1b[0m\x1b[H\x1b[2J"
            "この画面には 80×24 以上の端末が必要です\r\n(80x24 needed, this terminal is 70x20)");
  EXPECT_FALSE(relay.showing());
  for (const std::string keys : {"0", "m", "0m"}) {
    const KeysOut out = relay.keys(keys);
    EXPECT_EQ(out.program, "") << keys;
    // One bell answers a whole read, even the two keys of "0m".
    EXPECT_EQ(out.screen, "\a") << keys;
  }
  EXPECT_EQ(relay.keys("x\x03").program, "\x03");
  // What the program writes meanwhile is not shown, but kept for the repaint.
  EXPECT_EQ(relay.show("\x1b[1;1HZ"), "");
  // This step is needed even though show returned nothing: the Z must be in the model for the
  // repaint to draw it.
  relay.remember();
  const std::string repaint(relay.redraw(kScreen, kScreen));
  EXPECT_TRUE(relay.showing());
  EXPECT_NE(repaint.find("\x1b[1;1H\x1b[0mZ"), std::string::npos) << repaint;
  EXPECT_EQ(relay.keys("0").program, "0");
}

TEST(Relay, TheEndShowsWhatWasHeldThenTheFarewell) {
  struct Case {
    const char* name;
    bool modelled;
    Colors colors;
    std::string program;
    std::string end;
  };
  const Case cases[] = {
      {"a lead byte held, no model", false, Colors::Terminal, "\x81", "\u3013"},
      {"a colour's sequence held, no model", false, Colors::Console, "\x1b[", "\x1b["},
      {"a lead byte held, modelled", true, Colors::Terminal, "A\x81",
       "\u3013\x1b[0m\x1b[?25h\x1b[?7h\x1b[4l\r\n\x1b[K"},
      {"a cleared screen", true, Colors::Terminal, "\x1b[2J",
       "\x1b[0m\x1b[?25h\x1b[?7h\x1b[4l\x1b[H\x1b[2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Relay relay(Ambiguous::Narrow, c.colors, c.modelled, kScreen);
    // This output is set aside so that finish is checked alone: the A has already gone out, and
    // only the held lead byte precedes the farewell.
    [[maybe_unused]] const auto shown = relay.show(c.program);
    relay.remember();
    EXPECT_EQ(relay.finish(), c.end);
  }
}

TEST(Relay, TheProgramsTerminalIsBoundedWhateverTheOuterSize) {
  struct Case {
    Size outer;
    Size program;
  };
  const Case cases[] = {
      {{20, 60}, {24, 80}},
      {{30, 100}, {30, 100}},
      {{65535, 80}, {kMostRows, 80}},
      {{65535, 65535}, {kMostRows, kMostCols}},
  };
  for (const Case& c : cases) {
    // Rows and columns are bounded separately: 65535x80 loses rows but keeps its 80 columns.
    EXPECT_EQ(program_size(c.outer), c.program) << c.outer.rows << "x" << c.outer.cols;
  }
  // A repaint of the largest costs no more than its cells.
  Relay relay(Ambiguous::Narrow, Colors::Terminal, true, program_size({65535, 65535}));
  const std::string repaint(relay.redraw({65535, 65535}, program_size({65535, 65535})));
  // The screen is blank, so the bound allows one byte a cell, 16 more for each row and 64 once.
  EXPECT_LT(repaint.size(), static_cast<std::size_t>(kMostRows * (kMostCols + 16) + 64));
}

}  // namespace
}  // namespace sjis_term
