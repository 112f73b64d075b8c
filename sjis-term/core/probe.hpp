// SPDX-License-Identifier: MIT
// sjis-term's question to the terminal at start: how wide does it show ☆?
// The star is written at column 1, then two requests go out together, the
// cursor position and the primary device attributes. Terminals answer in
// order, so the attributes' answer closes the round trip: a terminal that
// answers it but not the position has said all it will.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host_terminal/screen_decoder.hpp"

namespace sjis_term {

using yoji::sjis::Ambiguous;

// The star at column 1, then the two requests.
inline constexpr std::string_view kProbe = "\r\u2606\x1b[6n\x1b[c";
// What takes the star away again.
inline constexpr std::string_view kProbeErase = "\r\x1b[K";

// Where an answer stands in the terminal's input.
struct Found {
  std::size_t start;
  std::size_t length;
};

// Returns the first complete answer to the device attributes request
// (ESC [ ? digits and semicolons c) in bytes, or nullopt.
std::optional<Found> find_device_attributes(std::string_view bytes);

// The answers, taken out of the terminal's input as they come.
class ProbeAnswers {
 public:
  // Removes from input the answers still awaited: the position's (until the
  // attributes have answered) and the attributes'.
  void take(std::string& input);
  // Returns true once the attributes have answered: nothing more will come.
  bool settled() const { return attributes_; }
  // Returns what the position told, or nullopt when it has not come.
  std::optional<Ambiguous> ambiguous() const;

 private:
  std::optional<int> column_;
  bool attributes_ = false;
};

}  // namespace sjis_term
