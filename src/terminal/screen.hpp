// SPDX-License-Identifier: MIT
// What every screen works with, and the states of the program's one loop.
#pragma once

#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji {

// The states of the program's one loop; each screen returns the one that follows it.
enum class Screen { Menu, Preface, EntryRun, Afterword, End };

// What the screens draw on and read from.
struct Context {
  Console& console;
  Keyboard& keyboard;
};

}  // namespace yoji
