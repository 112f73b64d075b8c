// SPDX-License-Identifier: MIT
// The entry-and-judgement run (menu choice 2) and its screens: the banner
// with the instructions under which the questions are asked, the
// announcement of the judgement and the echo of the entered data.
#pragma once

#include "judgement/entry_record.hpp"
#include "judgement/judgement_observer.hpp"
#include "terminal/console.hpp"
#include "terminal/context.hpp"

namespace yoji {

// Runs one entry and judgement, from the questions to the result screen,
// telling the observer (if any); returns when the result screen is left.
void entry_run(Context& context, JudgementObserver* observer = nullptr);

// Draws the white star frame and the nine banner lines; clears nothing.
void draw_banner(Console& console);

// Draws the two instruction lines, row 11 first.
void show_entry_instructions(Console& console);

// Draws the three lines announcing the judgement and reads one key of any value.
void announce_judgement(Context& context);

// Shows the record on a cleared screen in a yellow frame and reads one key
// of any value.
void show_entry_echo(Context& context, const Entry& entry);

}  // namespace yoji
