// SPDX-License-Identifier: MIT
// What every screen works with: the console it draws on and the keyboard it reads.
#pragma once

#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji {

// What the screens draw on and read from.
struct Context {
  Console& console;
  Keyboard& keyboard;
};

}  // namespace yoji
