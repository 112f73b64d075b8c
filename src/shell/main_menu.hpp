// SPDX-License-Identifier: MIT
// The main menu, the hub of the program, and the end of the program.
#pragma once

#include "shell/screen.hpp"
#include "terminal/context.hpp"

namespace yoji {

// Draws the menu and reads keys until "1", "2" or "0"; returns the chosen
// screen. A rejected key rings the bell and redraws the whole menu.
Screen main_menu(Context& context);

// Clears the screen; the program then ends with exit code 0.
void end_program(Context& context);

}  // namespace yoji
