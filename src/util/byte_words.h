// Eight bytes a step for the text utilities: unaligned loads and stores of 64-bit words and the
// test for a NUL byte among them, in plain C++ for every target.
#pragma once

#include <cstdint>
#include <cstring>

namespace vesk {
namespace util {
namespace words {

using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101u;
constexpr Word kHigh = kOnes * 0x80u;

// Whether some byte of w is 0.
inline bool HasZero(Word w) { return ((w - kOnes) & ~w & kHigh) != 0; }

inline Word Load(const void* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
inline void Store(void* p, Word w) { std::memcpy(p, &w, sizeof w); }

}  // namespace words
}  // namespace util
}  // namespace vesk
