// SPDX-License-Identifier: MIT
// What the bridge does to the bytes of both directions, with no descriptor:
// the program's bytes through the console's colours and the conversion to
// the terminal, and into the model of the program's screen; the repaints and
// the size notice; the terminal's keys to the program's Shift-JIS, held with
// a bell while the notice hides the program's screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/keyboard_encoder.hpp"
#include "host_terminal/screen_decoder.hpp"
#include "sjis-term/core/console_colors.hpp"
#include "sjis-term/screen/screen_model.hpp"

namespace sjis_term {

// The program's screen.
inline constexpr int kProgramRows = 24;
inline constexpr int kProgramCols = 80;
// The largest terminal the program gets, and the model holds, whatever the
// outer terminal's size: its repaints cost the same on any terminal.
inline constexpr int kMostRows = 120;
inline constexpr int kMostCols = 400;

// A size in cells.
struct Size {
  int rows;
  int cols;
  bool operator==(const Size&) const = default;
};

// Returns true when an outer terminal of size shows the program's whole screen.
constexpr bool fits(Size outer) {
  return outer.rows >= kProgramRows && outer.cols >= kProgramCols;
}

// Returns the size of the program's terminal on an outer one of size outer:
// the same, but never less than 80x24 nor more than kMostRows x kMostCols.
Size program_size(Size outer);

// What a read of keys gives.
struct KeysOut {
  std::string_view program;  // for the program
  std::string_view screen;   // for the terminal: the bell when the keys were held
};

class Relay {
 public:
  // A relay for a terminal that shows ambiguous characters as ambiguous
  // says, in the colours colors names; modelled when the screen is a
  // terminal, so that the program's screen can be drawn again. The program's
  // terminal is program (a size from program_size).
  Relay(Ambiguous ambiguous, Colors colors, bool modelled, Size program);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Returns what the terminal first needs at outer: the notice when it is
  // too small for the program's screen, else nothing.
  std::string_view start(Size outer);
  // Returns the terminal's bytes for the program's bytes, nothing while the
  // notice shows; valid until the next call. A split character or sequence
  // is held for the next call.
  std::string_view show(std::string_view bytes);
  // Takes the bytes last shown into the model of the program's screen: after
  // they have been written, so that the model is not on the way to them.
  void remember();
  // The outer terminal is now outer, the program's program: returns the
  // program's screen drawn again from the model, or the notice; nothing when
  // the screen is not modelled.
  std::string_view redraw(Size outer, Size program);
  // Returns what keys (the terminal's bytes) give: the program's bytes, or,
  // while the notice shows, the bell and only Ctrl-C for the program.
  KeysOut keys(std::string_view keys);
  // Returns what leaves the terminal fit for a shell, as before a stop;
  // nothing when the screen is not modelled.
  std::string farewell();
  // Returns the end of the stream: what was held, shown, then the farewell.
  std::string finish();

  // Returns true while the program's screen shows (no notice).
  bool showing() const { return showing_; }

 private:
  // Returns the model of the program's screen, made at its first use: after
  // the first screen has been shown, not on the way to it.
  ScreenModel& model();

  Ambiguous ambiguous_;
  bool modelled_;
  Size program_;
  bool showing_ = true;
  std::optional<ConsoleColors> colors_;
  yoji::sjis::ScreenDecoder decoder_;
  yoji::sjis::KeyboardEncoder encoder_;
  std::unique_ptr<ScreenModel> model_;
  std::string coloured_;
  std::string_view program_bytes_;  // the bytes last shown, after the colours
  std::vector<char> decoded_;
  std::string drawn_;
  std::string keys_;
};

}  // namespace sjis_term
