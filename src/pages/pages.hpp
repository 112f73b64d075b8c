// SPDX-License-Identifier: MIT
// The two information pages: the preface (menu choice "1") and the afterword
// (menu choice "0"), which leads to the end of the program.
#pragma once

#include "terminal/context.hpp"

namespace yoji {

// Draws the preface and reads keys until "m", when it is left. Any other key
// redraws the whole page, silently.
void preface_page(Context& context);

// Draws the afterword and reads keys until "m", when it is left. Any other key
// redraws the whole page, the sequences before its prompt included, silently.
void afterword_page(Context& context);

}  // namespace yoji
