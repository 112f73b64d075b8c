// SPDX-License-Identifier: MIT
// The four questions of a run, asked in the order sex, age, height, weight.
#pragma once

#include "judgement/entry_record.hpp"
#include "terminal/console.hpp"
#include "terminal/context.hpp"

namespace yoji {

// Returns the short name the data echo writes for the sex.
Symbol display_name(Sex sex);

// Draws question n (1 sex, 2 age, 3 height, 4 weight), asks its field until
// an acceptable answer is typed and stores the answer in entry; throws
// std::out_of_range for any other n.
void ask_question(Context& context, int n, Entry& entry);

// Asks the four questions in order, clearing the question area after each;
// returns the record of the four answers.
Entry ask_all_questions(Context& context);

// Blanks rows 14 to 19, columns 15 to 66, with attribute 0.
void clear_question_area(Console& console);

}  // namespace yoji
