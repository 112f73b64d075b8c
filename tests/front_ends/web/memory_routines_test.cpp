// SPDX-License-Identifier: MIT
// The page's module's own memcpy, memmove, memset and memchr against byte
// loops, at every length to 100 and a few long ones, at every alignment of
// both ends, overlapping either way. Built with -fno-builtin, so that each
// call below reaches the routine under test; exits 1 on the first fault.
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kLengths[] = {200, 1000, 4099};
constexpr unsigned char kSought[] = {0x00, 0x42, 0x80, 0xff};

int failures = 0;

void check(bool ok, const char* what, std::size_t n, std::size_t a, std::size_t b) {
  if (ok) return;
  if (++failures <= 10) std::printf("%s wrong: length %zu, offsets %zu and %zu\n", what, n, a, b);
}

// Returns a buffer of n bytes that differ from their neighbours and include 0x00, 0x80 and 0xff.
std::vector<unsigned char> pattern(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
  return bytes;
}

void copies_and_moves(std::size_t n) {
  for (std::size_t a = 0; a < 8; ++a) {
    for (std::size_t b = 0; b < 8; ++b) {
      const auto source = pattern(n + 16);
      auto got = std::vector<unsigned char>(n + 16, 0xaa);
      auto want = got;
      for (std::size_t i = 0; i < n; ++i) want[b + i] = source[a + i];
      std::memcpy(got.data() + b, source.data() + a, n);
      check(got == want, "memcpy", n, a, b);

      // Within one buffer, the source a bytes before or after the destination.
      for (const bool forward : {true, false}) {
        auto moved = pattern(n + 16);
        auto expected = moved;
        const std::size_t from = forward ? b : b + a, to = forward ? b + a : b;
        const std::vector<unsigned char> copy(moved.data() + from, moved.data() + from + n);
        for (std::size_t i = 0; i < n; ++i) expected[to + i] = copy[i];
        std::memmove(moved.data() + to, moved.data() + from, n);
        check(moved == expected, forward ? "memmove forward" : "memmove backward", n, from, to);
      }
    }
    auto filled = pattern(n + 16);
    auto expected = filled;
    for (std::size_t i = 0; i < n; ++i) expected[a + i] = 0x5c;
    std::memset(filled.data() + a, 0x5c, n);
    check(filled == expected, "memset", n, a, 0);
  }
}

void searches(std::size_t n) {
  for (std::size_t a = 0; a < 8; ++a) {
    auto bytes = std::vector<unsigned char>(n + 16, 0x41);
    const unsigned char* start = bytes.data() + a;
    check(std::memchr(start, 0x42, n) == nullptr, "memchr (absent)", n, a, 0);
    for (const unsigned char sought : kSought) {
      for (std::size_t at = 0; at < n; ++at) {
        bytes[a + at] = sought;
        if (at + 1 < n) bytes[a + at + 1] = sought;  // a second one after it: the first is found
        check(std::memchr(start, sought, n) == start + at, "memchr", n, a, at);
        bytes[a + at] = 0x41;
        if (at + 1 < n) bytes[a + at + 1] = 0x41;
      }
      bytes[a + n] = sought;  // just past the end: not found
      check(std::memchr(start, sought, n) == nullptr, "memchr (past the end)", n, a, n);
      bytes[a + n] = 0x41;
    }
  }
}

}  // namespace

int main() {
  for (std::size_t n = 0; n <= 100; ++n) {
    copies_and_moves(n);
    searches(n);
  }
  for (const std::size_t n : kLengths) {
    copies_and_moves(n);
    searches(n);
  }
  if (failures) std::printf("%d faults\n", failures);
  return failures ? 1 : 0;
}
