// AVX2 kernels: 32-byte ASCII steps (sixteen UTF-16 units, eight UTF-32 units) and BMP runs,
// plus the shared block steps of kernels_x86.h. Same rules as the SSE kernels.
#include <immintrin.h>

#include <cstdint>

#include "unicode/convert_internal.h"
#include "unicode/kernels_x86.h"

namespace vesk {
namespace unicode {
namespace {

inline __m256i Load256(const void* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store256(void* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

void Utf8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF8* s = source;
  VeskUTF16* d = target;
  while (se - s >= 32 && de - d >= 32) {
    const __m256i v = Load256(s);
    if (_mm256_movemask_epi8(v) != 0) {
      if (!x86::Utf8Block8To16(s, se, d, de)) break;
      continue;
    }
    Store256(d, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
    Store256(d + 16, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
    s += 32;
    d += 32;
  }
  source = s;
  target = d;
}

void Utf8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF8* s = source;
  VeskUTF32* d = target;
  while (se - s >= 32 && de - d >= 32) {
    const __m256i v = Load256(s);
    if (_mm256_movemask_epi8(v) != 0) {
      if (!x86::Utf8Block8To32(s, se, d, de)) break;
      continue;
    }
    const __m128i lo = _mm256_castsi256_si128(v);
    const __m128i hi = _mm256_extracti128_si256(v, 1);
    Store256(d, _mm256_cvtepu8_epi32(lo));
    Store256(d + 8, _mm256_cvtepu8_epi32(_mm_srli_si128(lo, 8)));
    Store256(d + 16, _mm256_cvtepu8_epi32(hi));
    Store256(d + 24, _mm256_cvtepu8_epi32(_mm_srli_si128(hi, 8)));
    s += 32;
    d += 32;
  }
  source = s;
  target = d;
}

void Utf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF16* s = source;
  VeskUTF8* d = target;
  const __m256i high = _mm256_set1_epi16(static_cast<short>(0xFF80));
  while (se - s >= 32 && de - d >= 32) {
    const __m256i a = Load256(s);
    const __m256i b = Load256(s + 16);
    if (!_mm256_testz_si256(_mm256_or_si256(a, b), high)) {
      if (!x86::Utf16Block8To8(s, se, d, de)) break;
      continue;
    }
    // packus works per 128-bit lane; the permute puts the quarters back in order.
    Store256(d, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
    s += 32;
    d += 32;
  }
  source = s;
  target = d;
}

void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  const __m256i top5 = _mm256_set1_epi16(static_cast<short>(0xF800));
  const __m256i surrogate = _mm256_set1_epi16(static_cast<short>(0xD800));
  while (se - s >= 16 && de - d >= 16) {
    const __m256i a = Load256(s);
    const __m256i t = _mm256_cmpeq_epi16(_mm256_and_si256(a, top5), surrogate);
    if (!_mm256_testz_si256(t, t)) break;
    Store256(d, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(a)));
    Store256(d + 8, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(a, 1)));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF32* s = source;
  VeskUTF8* d = target;
  const __m256i high = _mm256_set1_epi32(static_cast<int>(0xFFFFFF80u));
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  while (se - s >= 32 && de - d >= 32) {
    const __m256i a = Load256(s);
    const __m256i b = Load256(s + 8);
    const __m256i c = Load256(s + 16);
    const __m256i e = Load256(s + 24);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, e));
    if (!_mm256_testz_si256(any, high)) {
      if (!x86::Utf16Block8To8(s, se, d, de)) break;
      continue;
    }
    const __m256i ab = _mm256_packs_epi32(a, b);
    const __m256i ce = _mm256_packs_epi32(c, e);
    // After both in-lane packs each 32-bit group holds four bytes of one source quarter.
    Store256(d, _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, ce), order));
    s += 32;
    d += 32;
  }
  source = s;
  target = d;
}

void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  const __m256i top = _mm256_set1_epi32(static_cast<int>(0xFFFFF800u));
  const __m256i surrogate = _mm256_set1_epi32(0xD800);
  const __m256i high = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
  while (se - s >= 16 && de - d >= 16) {
    const __m256i a = Load256(s);
    const __m256i b = Load256(s + 8);
    const __m256i sa = _mm256_cmpeq_epi32(_mm256_and_si256(a, top), surrogate);
    const __m256i sb = _mm256_cmpeq_epi32(_mm256_and_si256(b, top), surrogate);
    const __m256i bad =
        _mm256_or_si256(_mm256_and_si256(_mm256_or_si256(a, b), high), _mm256_or_si256(sa, sb));
    if (!_mm256_testz_si256(bad, bad)) break;
    Store256(d, _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

constexpr Kernels kAvx2 = {Utf8To16, Utf8To32, Utf16To8, Utf16To32, Utf32To8, Utf32To16};

}  // namespace

const Kernels* Avx2Kernels() { return &kAvx2; }

}  // namespace unicode
}  // namespace vesk
