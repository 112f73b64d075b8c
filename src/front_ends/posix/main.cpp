// SPDX-License-Identifier: MIT
// yoji-hantei: judges whether a child of one to five is overweight or
// underweight by the standard weight-by-height table.
#include "front_ends/posix/posix_program.hpp"

int main() {
  return yoji::run_posix_program();
}
