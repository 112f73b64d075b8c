// SPDX-License-Identifier: MIT
// Runs the whole program for tests, in memory or as built: keys in, bytes out.
#pragma once

#include <string>

#include "shell/program.hpp"
#include "support/built_program.hpp"
#include "support/fixtures.hpp"
#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji::test {

// Runs the program on keys until it ends (at the latest at end of input).
inline Session run_keys(const std::string& keys) {
  StringSource source(keys);
  StringSink sink;
  Console console(sink);
  Keyboard keyboard(source, console);
  const int code = run_program(console, keyboard);
  return {sink.text, code, sink.writes};
}

}  // namespace yoji::test
