// SPDX-License-Identifier: MIT
// The report of one child judged by the three standards: a short table for
// people, or one JSON object for programs.
#pragma once

#include <optional>
#include <string>

#include "batch/child_judgement.hpp"

namespace yoji::batch {

// What was asked of one child.
struct ChildInput {
  Sex sex;
  std::optional<long long> age;
  double height;
  double weight;
};

// Returns the short table of the three standards (UTF-8, lines ended by
// "\n"), with the call for a doctor's examination at the extremes.
std::string child_text(const ChildInput& input, const ChildJudgement& judgement);

// Returns the same figures as one JSON object (UTF-8), ended by "\n".
std::string child_json(const ChildInput& input, const ChildJudgement& judgement);

// Returns the shortest decimal text that reads back as value ("92", "13.5").
std::string shortest_decimal(double value);

}  // namespace yoji::batch
