// AVX-512 kernels (BW, VL, VBMI, VBMI2, with BMI2). Each step takes a window of source units (61
// lead positions of UTF-8, 32 or 16 UTF-16 units, 16 or 32 UTF-32 units), classifies every unit
// with mask compares, checks the window as a whole (every lead byte announces exactly the
// continuation bytes that follow it, no overlong form, no encoded surrogate, nothing above
// U+10FFFF; surrogates only as whole pairs), computes every character's output in its own lane
// and packs the lanes with compress (UTF-8 windows with four-byte characters pack their lead
// bytes first and decode only the characters). Loads near the source end and all stores are
// masked to the units before the source end and to the units actually produced, so nothing is
// read at or past the source end and nothing is written after the returned target cursor. A window
// that holds anything else, or whose output would not fit, is left whole to the scalar core (for
// UTF-16 and UTF-32 sources the window is cut before the first such unit).
//
// The kernels of each direction family are in kernels_avx512_*.cpp, all built with the same
// instruction-set options; the helpers below have internal linkage, so each file compiles its own
// copy.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace avx512 {
namespace {

inline std::uint64_t LowBits64(std::ptrdiff_t n) {
  return n <= 0 ? 0 : n >= 64 ? ~0ull : (1ull << n) - 1;
}
inline std::uint32_t LowBits32(std::ptrdiff_t n) {
  return n <= 0 ? 0 : n >= 32 ? ~0u : (1u << n) - 1;
}
inline int Pop64(std::uint64_t x) { return __builtin_popcountll(x); }
inline int Pop32(std::uint32_t x) { return __builtin_popcount(x); }

inline __m512i Set16(int v) { return _mm512_set1_epi16(static_cast<short>(v)); }
inline __m512i Set32(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }

}  // namespace

// The six kernels (contract: convert_internal.h).
void Utf8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target, VeskUTF16* de);
void Utf8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target, VeskUTF32* de);
void Utf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target, VeskUTF8* de);
void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de);
void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target, VeskUTF8* de);
void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de);

}  // namespace avx512
}  // namespace unicode
}  // namespace vesk
