// The program's screen states and what every screen works with.
#pragma once

#include "entry/keyboard.hpp"
#include "shell/console.hpp"

namespace yoji {

struct Entry;

// The states of the program's one loop; each screen function returns the next.
enum class Screen { Menu, Preface, EntryRun, Afterword, End };

// What the screens draw on, read from and keep across screens.
struct Context {
  Console& console;
  Keyboard& keyboard;
  Entry& entry;
};

}  // namespace yoji
