// SPDX-License-Identifier: MIT
// A console and keyboard on scripted keys, for the tests of what reads keys.
#pragma once

#include <string>
#include <utility>

#include "support/string_io.hpp"
#include "terminal/console.hpp"
#include "terminal/context.hpp"
#include "terminal/keyboard.hpp"

namespace yoji::test {

// A keyboard reading scripted bytes; echo only when terminal is set.
struct ScriptedKeyboard {
  explicit ScriptedKeyboard(std::string keys, bool terminal = false)
      : source(std::move(keys), terminal), console(sink), keyboard(source, console) {}
  // Returns everything written so far, flushing the console first.
  std::string output() {
    console.flush();
    return sink.text;
  }
  StringSource source;
  StringSink sink;
  Console console;
  Keyboard keyboard;
  Context context{console, keyboard};
};

}  // namespace yoji::test
