/*
 * Rewrites a terminal output stream so that wherever a colour sequence leaves the foreground or
 * background at its default, the explicit colours 37 and 40 are set instead. Bytes go through a
 * three-state machine that keeps its state between calls, so a sequence may be split across feeds
 * at any point. Only complete sequences ending in m are rewritten; everything else passes
 * unchanged and in order. After the last feed, finish must run, or an unfinished sequence still
 * held is lost.
 */
#include "console_colors.hpp"

#include <cstdint>

namespace sjis_term {

namespace {

// The longest control sequence followed; a longer one passes unchanged.
constexpr std::size_t kMostHeld = 64;

// What a parameter leaves a colour at.
enum class Left { Unchanged, Default, Set };

}  // namespace

// Tracks what the whole list leaves each colour at, so a later parameter overrides an earlier one:
// "0;31" becomes "0;31;40", while "31;0" becomes "31;0;37;40".
std::string with_console_colors(std::string_view parameters) {
  if (parameters.find_first_of("<=>?") != std::string_view::npos) return std::string(parameters);
  Left foreground = Left::Unchanged;
  Left background = Left::Unchanged;
  int extended = 0;  // after 38 or 48: -1 while its kind is to come, else its arguments to come
  // The <= lets an empty list, or an empty token after a final ';', count as one parameter of
  // value 0, which is a reset.
  for (std::size_t start = 0; start <= parameters.size();) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    const std::string_view token = parameters.substr(start, end - start);
    start = end + 1;
    int value = 0;
    for (const char c : token) {
      if (c < '0' || c > '9') break;
      value = value * 10 + (c - '0');
      // Stops before a long run of digits can overflow int; no code above 107 is matched below.
      if (value > 1000) break;
    }
    if (extended == -1) {
      // Skipping the arguments keeps the 39 in "38;5;39" from being read as the default
      // foreground.
      extended = value == 5 ? 1 : value == 2 ? 3 : 0;
      continue;
    }
    if (extended > 0) {
      --extended;
      continue;
    }
    // In the colon form, such as 38:5:1, the arguments are inside this token, so the next one is a
    // parameter of its own.
    const bool arguments_follow = token.find(':') == std::string_view::npos;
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
      if (arguments_follow) extended = -1;  // 38;5;n or 38;2;r;g;b
    }
  }
  std::string out(parameters.empty() ? std::string_view("0") : parameters);
  if (foreground == Left::Default) out += ";37";
  if (background == Left::Default) out += ";40";
  return out;
}

void ConsoleColors::feed(std::string_view bytes, std::string& out) {
  if (bytes.empty()) return;
  if (!started_) {
    out += kStart;
    started_ = true;
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    switch (state_) {
      case State::Ground: {
        const std::size_t escape = bytes.find('\x1b', i);
        if (escape == std::string_view::npos) {
          out.append(bytes.substr(i));
          return;
        }
        out.append(bytes.substr(i, escape - i));
        i = escape + 1;
        state_ = State::Escape;
        break;
      }
      case State::Escape:
        if (bytes[i] == '[') {
          held_.assign("\x1b[");
          state_ = State::Sequence;
          ++i;
        } else {
          // i stays put, so a second escape byte here can still open a sequence.
          out.push_back('\x1b');  // and the byte after it is taken as usual
          state_ = State::Ground;
        }
        break;
      case State::Sequence: {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b >= 0x40 && b <= 0x7E) {
          end_sequence(bytes[i], out);
          state_ = State::Ground;
          ++i;
        } else if (b >= 0x20 && b <= 0x3F && held_.size() < kMostHeld) {
          held_.push_back(bytes[i]);
          ++i;
        } else {
          // Not a sequence followed here: what was held passes as it came.
          out += held_;
          held_.clear();
          state_ = State::Ground;
        }
        break;
      }
    }
  }
}

void ConsoleColors::end_sequence(char final_byte, std::string& out) {
  const std::string_view body = std::string_view(held_).substr(2);
  // A byte from 0x20 to 0x2F before the m makes it a different control sequence, not a colour one.
  const bool plain = body.find_first_of(" !\"#$%&'()*+,-./") == std::string_view::npos;
  if (final_byte == 'm' && plain) {
    out += "\x1b[";
    out += with_console_colors(body);
    out.push_back('m');
  } else {
    out += held_;
    out.push_back(final_byte);
  }
  held_.clear();
}

void ConsoleColors::finish(std::string& out) {
  if (state_ == State::Escape) out.push_back('\x1b');
  if (state_ == State::Sequence) out += held_;
  held_.clear();
  state_ = State::Ground;
}

}  // namespace sjis_term
