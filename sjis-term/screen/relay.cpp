// SPDX-License-Identifier: MIT
#include "sjis-term/screen/relay.hpp"

#include <algorithm>

namespace sjis_term {

namespace {

// Converts program output for the terminal and keys for the program, and models the screen for
// repaints. show leaves its bytes in program_bytes_, and remember feeds them to the model, so the
// two alternate. start and redraw set showing_, which decides whether output is returned and
// whether keys pass.
constexpr char kCtrlC = '\x03';
constexpr std::string_view kBell = "\a";

}  // namespace

Size program_size(Size outer) {
  // Each side is clamped on its own: 20x500 gives 24x400.
  return {std::clamp(outer.rows, kProgramRows, kMostRows),
          std::clamp(outer.cols, kProgramCols, kMostCols)};
}

Relay::Relay(Ambiguous ambiguous, Colors colors, bool modelled, Size program)
    : ambiguous_(ambiguous), modelled_(modelled), program_(program), decoder_(ambiguous) {
  if (colors == Colors::Console) colors_.emplace();
}

Relay::~Relay() = default;

ScreenModel& Relay::model() {
  if (!model_) model_ = std::make_unique<ScreenModel>(program_.rows, program_.cols);
  return *model_;
}

std::string_view Relay::start(Size outer) {
  if (!modelled_ || fits(outer)) return {};
  showing_ = false;
  drawn_ = size_notice(outer.rows, outer.cols, ambiguous_);
  return drawn_;
}

std::string_view Relay::show(std::string_view bytes) {
  // Without colours this views the caller's buffer, which must stay unchanged until remember has
  // run.
  program_bytes_ = bytes;
  if (colors_) {
    coloured_.clear();
    colors_->feed(bytes, coloured_);
    program_bytes_ = coloured_;
  }
  const std::size_t most = yoji::sjis::ScreenDecoder::max_output(program_bytes_.size());
  if (decoded_.size() < most) decoded_.resize(most);
  // Decoding goes on while the notice hides the result, so a character split between calls stays
  // in step.
  const std::size_t n = decoder_.decode(program_bytes_, decoded_.data());
  return showing_ ? std::string_view(decoded_.data(), n) : std::string_view();
}

void Relay::remember() {
  if (modelled_) model().feed(program_bytes_);
  program_bytes_ = {};
}

std::string_view Relay::redraw(Size outer, Size program) {
  if (!(program == program_)) {
    // Kept even before a model exists, since model() builds it at this size.
    program_ = program;
    if (model_) model_->resize(program.rows, program.cols);
  }
  if (!modelled_) return {};
  if (!fits(outer)) {
    showing_ = false;
    drawn_ = size_notice(outer.rows, outer.cols, ambiguous_);
  } else {
    showing_ = true;
    drawn_ = model().repaint(ambiguous_);
  }
  return drawn_;
}

KeysOut Relay::keys(std::string_view keys) {
  keys_.clear();
  if (showing_) {
    encoder_.feed(keys, keys_);
    return {keys_, {}};
  }
  // Held: only the way out reaches a program that cannot be seen.
  keys_.append(static_cast<std::size_t>(std::count(keys.begin(), keys.end(), kCtrlC)), kCtrlC);
  return {keys_, kBell};
}

std::string Relay::farewell() {
  if (!modelled_) return {};
  return showing_ ? model().farewell() : ScreenModel::farewell_from_notice();
}

std::string Relay::finish() {
  std::string rest;
  if (colors_) colors_->finish(rest);
  // The model takes the tail before farewell, which places the cursor from what the model holds.
  if (modelled_) model().feed(rest);
  std::string out;
  decoder_.feed(rest, out);
  decoder_.finish(out);
  // The tail belongs to the hidden screen; only the farewell goes out.
  if (!showing_) out.clear();
  out += farewell();
  return out;
}

}  // namespace sjis_term
