// SPDX-License-Identifier: MIT
// The module's memcpy, memmove, memset and memchr, which a class list's
// rows call for every field: a short run (most of them) moved in a few loads
// and stores, a longer one by WebAssembly's bulk memory instructions
// (-mbulk-memory turns each builtin of unknown size into one), a byte
// searched for eight bytes at a time. Emscripten's own, in C, copy a short
// or unaligned run a byte at a time, and search four bytes at a time.
#include <cstddef>
#include <cstdint>

namespace {

template <typename Word>
Word load(const unsigned char* at) {
  Word word;
  __builtin_memcpy(&word, at, sizeof word);
  return word;
}

template <typename Word>
void store(unsigned char* at, Word word) {
  __builtin_memcpy(at, &word, sizeof word);
}

// Moves n bytes, overlapping or not: every load before any store.
void move_bytes(void* dest, const void* src, std::size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  if (n > 32) {
    __builtin_memmove(d, s, n);
  } else if (n > 16) {
    const auto a = load<std::uint64_t>(s), b = load<std::uint64_t>(s + 8);
    const auto c = load<std::uint64_t>(s + n - 16), e = load<std::uint64_t>(s + n - 8);
    store(d, a);
    store(d + 8, b);
    store(d + n - 16, c);
    store(d + n - 8, e);
  } else if (n >= 8) {
    const auto a = load<std::uint64_t>(s), b = load<std::uint64_t>(s + n - 8);
    store(d, a);
    store(d + n - 8, b);
  } else if (n >= 4) {
    const auto a = load<std::uint32_t>(s), b = load<std::uint32_t>(s + n - 4);
    store(d, a);
    store(d + n - 4, b);
  } else if (n > 0) {
    const unsigned char a = s[0], b = s[n / 2], c = s[n - 1];
    d[0] = a;
    d[n / 2] = b;
    d[n - 1] = c;
  }
}

}  // namespace

extern "C" {

void* memcpy(void* dest, const void* src, std::size_t n) {
  move_bytes(dest, src, n);
  return dest;
}

void* memmove(void* dest, const void* src, std::size_t n) {
  move_bytes(dest, src, n);
  return dest;
}

void* memset(void* dest, int c, std::size_t n) {
  __builtin_memset(dest, c, n);
  return dest;
}

void* memchr(const void* src, int c, std::size_t n) {
  const auto* s = static_cast<const unsigned char*>(src);
  const auto byte = static_cast<unsigned char>(c);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const std::uint64_t pattern = kOnes * byte;
  // Eight bytes at a time while none of them is byte (a zero byte of word).
  for (; n >= 8; s += 8, n -= 8) {
    const std::uint64_t word = load<std::uint64_t>(s) ^ pattern;
    if (((word - kOnes) & ~word & kHighs) != 0) break;
  }
  for (; n > 0; ++s, --n) {
    if (*s == byte) return const_cast<unsigned char*>(s);
  }
  return nullptr;
}
}
