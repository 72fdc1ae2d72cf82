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
#include <type_traits>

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

// 64 bytes as two 32-byte loads: a 64-byte load that crosses a cache line costs far more here
// than two loads that each cross at most one.
inline __m512i Load2x256(const void* p) {
  const __m256i* q = static_cast<const __m256i*>(p);
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(q)),
                            _mm256_loadu_si256(q + 1), 1);
}

inline __m512i Set16(int v) { return _mm512_set1_epi16(static_cast<short>(v)); }
inline __m512i Set32(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }

// Masked stores of the first n units of v (n from 0 to a vector's units).
inline void StoreFirst(VeskUTF8* p, int n, __m512i v) {
  _mm512_mask_storeu_epi8(p, LowBits64(n), v);
}
inline void StoreFirst(VeskUTF16* p, int n, __m512i v) {
  _mm512_mask_storeu_epi16(p, LowBits32(n), v);
}
inline void StoreFirst(VeskUTF32* p, int n, __m512i v) {
  _mm512_mask_storeu_epi32(p, static_cast<__mmask16>(LowBits32(n)), v);
}

// Variable-length output as vectors of packed units, each put right after the units of the one
// before. A masked store costs far more here than a whole one (most of all into lines that are
// not cached), so each vector waits for the next: when the next one has at least as many units as
// this one leaves unused, its store (whole or exact) will cover whatever a whole store of this one
// puts past its units, and this one is stored whole; otherwise, and for the last vector (Flush),
// exactly. Nothing stays written past the units put. Every other store of the caller to the target
// comes after a Flush.
template <class D>
struct PackedOut {
  static constexpr int kLanes = static_cast<int>(64 / sizeof(D));
  __m512i v = _mm512_setzero_si512();
  D* at = nullptr;  // where v goes; null: nothing waits
  int n = 0;        // v's units

  // The `count` units of x go at p, which is right after the units put before (if any); p plus a
  // vector's units must not pass de for x to be stored whole later.
  inline void Put(D* p, __m512i x, int count, const D* de) {
    Precede(count, de);
    v = x;
    at = p;
    n = count;
  }
  // Stores the waiting vector before the caller stores `count` units itself right after it.
  inline void Precede(int count, const D* de) {
    if (at != nullptr) {
      if (count >= kLanes - n && de - at >= kLanes) {
        _mm512_storeu_si512(at, v);
      } else {
        StoreFirst(at, n, v);
      }
      at = nullptr;
    }
  }
  inline void Flush() {
    if (at != nullptr) StoreFirst(at, n, v);
    at = nullptr;
  }
};

// Output at least this large (in bytes) bypasses the caches, once a run of whole blocks has
// gone on for kWarmUnits source units: runs in mixed text stay far below, so they never mix
// streaming and ordinary stores on neighbouring lines.
constexpr std::size_t kStreamBytes = std::size_t{8} << 20;
constexpr std::ptrdiff_t kWarmUnits = 4096;

inline bool Streams(std::size_t out_bytes, const void* d, std::size_t unit) {
  return out_bytes >= kStreamBytes && reinterpret_cast<std::uintptr_t>(d) % unit == 0;
}
// Units of the given size up to the next 64-byte boundary of d (0 when d is on one).
inline std::ptrdiff_t ToLine(const void* d, std::size_t unit) {
  return static_cast<std::ptrdiff_t>((64 - reinterpret_cast<std::uintptr_t>(d) % 64) % 64 / unit);
}

template <bool kStream>
inline void Put512(void* p, __m512i v) {
  if constexpr (kStream) {
    _mm256_stream_si256(static_cast<__m256i*>(p), _mm512_castsi512_si256(v));
    _mm256_stream_si256(static_cast<__m256i*>(p) + 1, _mm512_extracti64x4_epi64(v, 1));
  } else {
    _mm512_storeu_si512(p, v);
  }
}

// Cursors returned by value, so that the callers' cursors stay in registers.
template <class S, class D>
struct Cursors {
  const S* s;
  D* d;
};

// Takes a run of blocks of kBlock source units that convert one unit for one (ASCII) from s:
// `block(stream, s, d)` converts the kBlock units at s to d and returns true, or returns false
// with nothing written when they do not all belong to the run. The first kWarmUnits go with
// ordinary stores; a run that goes on, into an output of several MiB still to come, goes on with
// streaming stores from the target's next 64-byte boundary, the units up to it taken from a
// block converted aside. Out of line, with the cursors passed and returned by value, so that the
// callers' loops keep their registers.
template <std::ptrdiff_t kBlock, class S, class D, class Block>
__attribute__((noinline)) Cursors<S, D> TakeRun(const S* s, const S* se, D* d, D* de, Block block) {
  for (std::ptrdiff_t n = 0; n < kWarmUnits; n += kBlock) {
    if (se - s < kBlock || de - d < kBlock || !block(std::false_type{}, s, d)) return {s, d};
    s += kBlock;
    d += kBlock;
  }
  if (Streams(static_cast<std::size_t>(se - s) * sizeof(D), d, sizeof(D))) {
    const std::ptrdiff_t line = ToLine(d, sizeof(D));
    if (line != 0) {
      alignas(64) D aside[kBlock];
      if (se - s < kBlock || de - d < kBlock || !block(std::false_type{}, s, aside)) return {s, d};
      std::memcpy(d, aside, static_cast<std::size_t>(line) * sizeof(D));
      s += line;
      d += line;
    }
    while (se - s >= kBlock && de - d >= kBlock && block(std::true_type{}, s, d)) {
      s += kBlock;
      d += kBlock;
    }
    _mm_sfence();
  } else {
    while (se - s >= kBlock && de - d >= kBlock && block(std::false_type{}, s, d)) {
      s += kBlock;
      d += kBlock;
    }
  }
  return {s, d};
}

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
