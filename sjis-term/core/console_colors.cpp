// SPDX-License-Identifier: MIT
#include "sjis-term/core/console_colors.hpp"

#include <algorithm>
#include <cstdint>

namespace sjis_term {

namespace {

// The longest control sequence followed; a longer one passes unchanged.
constexpr std::size_t kMostHeld = 64;

// What a parameter leaves a colour at.
enum class Left { Unchanged, Default, Set };

// An escape sequence at the start of some bytes, as far as they go.
struct Sequence {
  enum Kind {
    Open,     // not ended within the bytes
    Other,    // not followed here: its first length bytes pass as they are
    Control,  // a control sequence of length bytes
  } kind;
  std::size_t length;
  bool sgr;  // a control sequence ESC [ parameters m, without intermediate bytes
};

// Returns the sequence that starts bytes, which start with ESC.
Sequence sequence_at(std::string_view bytes) {
  if (bytes.size() < 2) return {Sequence::Open, 0, false};
  if (bytes[1] != '[') return {Sequence::Other, 1, false};  // the byte after ESC is taken as usual
  auto in = [&](std::size_t i, std::uint8_t low, std::uint8_t high) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    return b >= low && b <= high;
  };
  std::size_t i = 2;
  while (i < bytes.size() && i < kMostHeld && in(i, 0x30, 0x3F)) ++i;
  const std::size_t parameters_end = i;
  while (i < bytes.size() && i < kMostHeld && in(i, 0x20, 0x2F)) ++i;
  if (i >= kMostHeld) return {Sequence::Other, i, false};
  if (i == bytes.size()) return {Sequence::Open, 0, false};
  if (!in(i, 0x40, 0x7E)) return {Sequence::Other, i, false};  // broken by a control byte
  return {Sequence::Control, i + 1, bytes[i] == 'm' && parameters_end == i};
}

// Appends the sequence seq of length bytes at the start of bytes to out,
// with the console's colours put in.
void append_sequence(std::string_view bytes, const Sequence& seq, std::string& out) {
  const std::string_view whole = bytes.substr(0, seq.length);
  const std::string_view additions =
      seq.sgr ? console_additions(whole.substr(2, whole.size() - 3)) : std::string_view();
  if (additions.empty()) {
    out.append(whole);
    return;
  }
  out.append(whole.substr(0, whole.size() - 1));
  out.append(additions);
  out.push_back('m');
}

}  // namespace

std::string_view console_additions(std::string_view parameters) {
  if (parameters.empty()) return "0;37;40";
  if (parameters.find_first_of("<=>?") != std::string_view::npos) return {};
  Left foreground = Left::Unchanged;
  Left background = Left::Unchanged;
  int extended = 0;  // after 38 or 48: -1 while its kind is to come, else its arguments to come
  for (std::size_t start = 0; start <= parameters.size();) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    const std::string_view token = parameters.substr(start, end - start);
    start = end + 1;
    int value = 0;
    for (const char c : token) {
      if (c < '0' || c > '9' || value > 1000) break;
      value = value * 10 + (c - '0');
    }
    if (extended == -1) {
      extended = value == 5 ? 1 : value == 2 ? 3 : 0;
      continue;
    }
    if (extended > 0) {
      --extended;
      continue;
    }
    if (value == 0) {
      foreground = background = Left::Default;
    } else if (value == 39) {
      foreground = Left::Default;
    } else if (value == 49) {
      background = Left::Default;
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
      foreground = Left::Set;
    } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
      background = Left::Set;
    } else if (value == 38 || value == 48) {
      (value == 38 ? foreground : background) = Left::Set;
      // 38;5;n or 38;2;r;g;b; with colons, the arguments are in the token.
      if (token.find(':') == std::string_view::npos) extended = -1;
    }
  }
  if (foreground == Left::Default && background == Left::Default) return ";37;40";
  if (foreground == Left::Default) return ";37";
  if (background == Left::Default) return ";40";
  return {};
}

void ConsoleColors::feed(std::string_view bytes, std::string& out) {
  std::size_t i = take_start(bytes, out);
  if (!held_.empty()) return;  // all of bytes taken, and still open
  std::size_t copied = i;      // bytes from here to i are still to append, unchanged
  for (;;) {
    const std::size_t escape = bytes.find('\x1b', i);
    if (escape == std::string_view::npos) break;
    const std::string_view rest = bytes.substr(escape);
    const Sequence seq = sequence_at(rest);
    if (seq.kind == Sequence::Open) {
      out.append(bytes.substr(copied, escape - copied));
      held_.assign(rest);
      return;
    }
    i = escape + seq.length;
    if (seq.kind == Sequence::Control && seq.sgr) {
      const std::string_view additions = console_additions(rest.substr(2, seq.length - 3));
      if (!additions.empty()) {
        out.append(bytes.substr(copied, i - 1 - copied));
        out.append(additions);
        out.push_back('m');
        copied = i;
      }
    }
  }
  out.append(bytes.substr(copied));
}

std::size_t ConsoleColors::take_start(std::string_view bytes, std::string& out) {
  if (bytes.empty()) return 0;
  if (!started_) {
    out += kStart;
    started_ = true;
  }
  if (held_.empty()) return 0;
  // The sequence the last bytes left open, with as much of these as it can take.
  const std::size_t taken = std::min(bytes.size(), kMostHeld);
  const std::size_t before = held_.size();
  held_.append(bytes.substr(0, taken));
  const Sequence seq = sequence_at(held_);
  if (seq.kind == Sequence::Open) return bytes.size();  // all of bytes taken, and still open
  std::size_t took = 0;
  if (seq.kind == Sequence::Control && seq.length > before) {
    append_sequence(held_, seq, out);
    took = seq.length - before;
  } else {
    out.append(std::string_view(held_).substr(0, before));  // these bytes are taken as usual
  }
  held_.clear();
  return took;
}

namespace {

// Returns the start of the parameters of a control sequence that would end
// at at, ESC [ and they coming before it, when it is short enough to be
// followed (kMostHeld); else nullptr. Looks back to begin only.
const char* parameters_before(const char* begin, const char* at) {
  constexpr std::ptrdiff_t kMost = kMostHeld - 3;  // ESC [ ... final within kMostHeld
  const char* start = at;
  while (start > begin && at - start < kMost && static_cast<std::uint8_t>(start[-1]) >= 0x30 &&
         static_cast<std::uint8_t>(start[-1]) <= 0x3F) {
    --start;
  }
  return start - begin >= 2 && start[-1] == '[' && start[-2] == '\x1b' ? start : nullptr;
}

}  // namespace

std::string_view ConsoleColors::additions_before(const char* begin, const char* at) {
  const char* parameters = parameters_before(begin, at);
  if (parameters == nullptr) return {};
  return console_additions(std::string_view(parameters, static_cast<std::size_t>(at - parameters)));
}

std::size_t ConsoleColors::hold_open_end(std::string_view bytes) {
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  const char* open = nullptr;
  if (const char* parameters = parameters_before(begin, end)) {
    open = parameters - 2;
  } else if (!bytes.empty() && bytes.back() == '\x1b') {
    open = end - 1;
  }
  if (open == nullptr) return 0;
  held_.assign(open, end);
  return static_cast<std::size_t>(end - open);
}

void ConsoleColors::finish(std::string& out) {
  out += held_;
  held_.clear();
}

}  // namespace sjis_term
