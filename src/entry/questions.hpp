// The four questions of a run and the Entry record that holds their answers.
#pragma once

#include <optional>

#include "shell/console.hpp"
#include "shell/screen.hpp"

namespace yoji {

enum class Sex { Boy, Girl };

// Returns the short name the data echo writes for the sex.
Symbol display_name(Sex sex);

// The answers of one run; a field is empty until its question is answered.
struct Entry {
  std::optional<Sex> sex;
  std::optional<long long> age;
  std::optional<double> height;
  std::optional<double> weight;
};

// Empties the four fields of the record; writes nothing.
void reset_entry(Entry& entry);

// Draws question n (1 sex, 2 age, 3 height, 4 weight), asks its field until
// an acceptable answer is typed and stores the answer in context.entry.
void ask_question(Context& context, int n);

// Asks the four questions in order, clearing the question area after each.
void ask_all_questions(Context& context);

// Blanks rows 14 to 19, columns 15 to 66, with attribute 0.
void clear_question_area(Console& console);

}  // namespace yoji
