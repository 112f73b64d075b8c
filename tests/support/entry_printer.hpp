// SPDX-License-Identifier: MIT
// How GoogleTest shows an Entry when an expectation fails.
#pragma once

#include <ostream>

#include "judgement/entry_record.hpp"

namespace yoji {

// Writes the four answers, as {Boy, 3, 116, 26.7}.
inline void PrintTo(const Entry& entry, std::ostream* out) {
  *out << "{" << (entry.sex == Sex::Boy ? "Boy" : "Girl") << ", " << entry.age << ", "
       << entry.height << ", " << entry.weight << "}";
}

}  // namespace yoji
