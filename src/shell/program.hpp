// SPDX-License-Identifier: MIT
// The program's one loop over screen states.
#pragma once

#include "judgement/judgement_observer.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"

namespace yoji {

// Runs the program from the main menu to its end on the given console and
// keyboard, telling the observer (if any) of each entry run; returns the exit
// code: 0, or 1 when the output sink threw WriteError. Everything drawn is
// flushed before it returns 0.
int run_program(Console& console, Keyboard& keyboard, JudgementObserver* observer = nullptr);

// Runs the program on keys from input and writes its screens to output; the
// front ends' entry point. Returns the exit code.
int run_program(InputSource& input, OutputSink& output, JudgementObserver* observer = nullptr);

}  // namespace yoji
