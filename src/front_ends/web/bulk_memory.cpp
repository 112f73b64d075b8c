// SPDX-License-Identifier: MIT
// The module's memcpy, memmove and memset, as WebAssembly's bulk memory
// instructions: emscripten's own, in C, copy the bytes of a short or
// unaligned run one at a time, and a class list's rows are mostly those.
// Built with -mbulk-memory, which turns each builtin into one instruction.
#include <cstddef>

extern "C" {

void* memcpy(void* dest, const void* src, std::size_t n) {
  __builtin_memmove(dest, src, n);
  return dest;
}

void* memmove(void* dest, const void* src, std::size_t n) {
  __builtin_memmove(dest, src, n);
  return dest;
}

void* memset(void* dest, int c, std::size_t n) {
  __builtin_memset(dest, c, n);
  return dest;
}
}
