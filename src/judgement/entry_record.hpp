// SPDX-License-Identifier: MIT
// The child being judged: the four answers of one run, complete.
#pragma once

namespace yoji {

enum class Sex { Boy, Girl };

// The answers of one run, built from the four questions in the order sex,
// age, height, weight.
struct Entry {
  Sex sex;
  long long age;  // years, 1 to 5; shown, not used by the judgement
  double height;  // centimetres, 70.1 to 117.5, as parsed
  double weight;  // kilograms, 2.0 to 35.0, as parsed

  // Returns true when the four answers are the same.
  friend bool operator==(const Entry&, const Entry&) = default;
};

}  // namespace yoji
