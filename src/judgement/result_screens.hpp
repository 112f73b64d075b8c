// The result screens: the child's height and weight with the judgement, a
// call for a medical examination at both extremes, and the Return prompt.
#pragma once

#include "judgement/classification.hpp"
#include "shell/screen.hpp"

namespace yoji {

// Draws the result screen of the category for height and weight, then waits
// for Return; returns the screen that follows (the main menu).
Screen show_result_screen(Context& context, Category category, double height, double weight);

// Draws the screen saying that weight cannot be judged by the standard weight
// table, like a result screen without a medical line, then waits for Return;
// returns the screen that follows (the main menu).
Screen show_no_result_screen(Context& context, double height, double weight);

// Writes the Return prompt and reads keys until Return (13), writing the
// prompt again for every other key; returns Screen::Menu.
Screen wait_for_return_key(Context& context);

}  // namespace yoji
