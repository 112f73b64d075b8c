// SPDX-License-Identifier: MIT
// The result screens: the child's height and weight with the judgement, a
// call for a medical examination at both extremes and when no row gives a
// class, and the Return prompt.
#pragma once

#include "judgement/classification.hpp"
#include "judgement/entry_record.hpp"
#include "judgement/judgement_observer.hpp"
#include "terminal/context.hpp"

namespace yoji {

// Judges the complete record, tells the observer (if any), and shows its result
// screen, or the screen saying the weight cannot be judged; returns once Return is pressed there.
void judge_entry(Context& context, const Entry& entry, JudgementObserver* observer = nullptr);

// Draws the result screen of the category for height and weight, then waits
// for Return.
void show_result_screen(Context& context, Category category, double height, double weight);

// Draws the screen saying that weight cannot be judged by the standard weight
// table, with the too-thin screen's medical line and a line asking to check
// the weight entered, then waits for Return.
void show_no_result_screen(Context& context, double height, double weight);

// Writes the Return prompt and reads keys until Return (13), writing the
// prompt again for every other key.
void wait_for_return_key(Context& context);

}  // namespace yoji
