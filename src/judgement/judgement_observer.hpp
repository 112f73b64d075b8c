// SPDX-License-Identifier: MIT
// What a front end may be told of a run besides its screens: when the
// questions start, and the complete record judged. It draws nothing and
// reads nothing, so the program's bytes are the same with or without it.
#pragma once

#include "judgement/entry_record.hpp"

namespace yoji {

class JudgementObserver {
 public:
  virtual ~JudgementObserver() = default;
  // Called when a run of the four questions starts, before its first screen.
  virtual void entry_started() {}
  // Called with the complete record, before its result or no-result screen is drawn.
  virtual void judged(const Entry& entry) = 0;
};

}  // namespace yoji
