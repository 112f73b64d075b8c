// SPDX-License-Identifier: MIT
// Writes the bytes of one session in one call, like one_write, from a C++
// program that loads the C++ runtime as the program does: the share of the
// whole-process time that goes to loading that runtime.
#include <unistd.h>

#include <iterator>
#include <vector>

#include "session_bytes.h"

int main() {
  const std::vector<unsigned char> bytes(std::begin(kSession), std::end(kSession));
  return write(1, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 1;
}
