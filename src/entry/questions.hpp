// The four questions of a run and the Entry record that holds their answers.
#pragma once

#include <optional>

namespace yoji {

enum class Sex { Boy, Girl };

// The answers of one run; a field is empty until its question is answered.
struct Entry {
  std::optional<Sex> sex;
  std::optional<long long> age;
  std::optional<double> height;
  std::optional<double> weight;
};

}  // namespace yoji
