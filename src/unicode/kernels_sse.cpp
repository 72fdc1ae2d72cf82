// SSE2 / SSSE3 kernels: ASCII runs in all six directions, BMP runs between UTF-16 and UTF-32,
// and the shared block steps of kernels_x86.h (UTF-8 decoding, UTF-16 encoding). Each step
// loads only whole blocks before the source end, stores only before the target end, and takes a
// block only when it converts completely; nothing stays written after the returned cursor. The
// first block that does not convert completely is left to the scalar core.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>

#include "unicode/convert_internal.h"
#include "unicode/kernels_x86.h"

namespace vesk {
namespace unicode {
namespace {

void Utf8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF8* s = source;
  VeskUTF16* d = target;
  const __m128i zero = _mm_setzero_si128();
  while (se - s >= 16 && de - d >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (_mm_movemask_epi8(v) != 0) {
      if (!x86::Utf8Block8To16(s, se, d, de)) break;
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF8* s = source;
  VeskUTF32* d = target;
  const __m128i zero = _mm_setzero_si128();
  while (se - s >= 16 && de - d >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (_mm_movemask_epi8(v) != 0) {
      if (!x86::Utf8Block8To32(s, se, d, de)) break;
      continue;
    }
    const __m128i lo = _mm_unpacklo_epi8(v, zero);
    const __m128i hi = _mm_unpackhi_epi8(v, zero);
    __m128i* out = reinterpret_cast<__m128i*>(d);
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(lo, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo, zero));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(hi, zero));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(hi, zero));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF16* s = source;
  VeskUTF8* d = target;
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (se - s >= 16 && de - d >= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
    const __m128i t = _mm_and_si128(_mm_or_si128(a, b), high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(t, zero)) != 0xFFFF) {
      if (!x86::Utf16Block8To8(s, se, d, de)) break;
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  const __m128i top5 = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i zero = _mm_setzero_si128();
  while (se - s >= 8 && de - d >= 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i t = _mm_cmpeq_epi16(_mm_and_si128(a, top5), surrogate);
    if (_mm_movemask_epi8(t) != 0) break;
    __m128i* out = reinterpret_cast<__m128i*>(d);
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(a, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(a, zero));
    s += 8;
    d += 8;
  }
  source = s;
  target = d;
}

void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF32* s = source;
  VeskUTF8* d = target;
  const __m128i high = _mm_set1_epi32(static_cast<int>(0xFFFFFF80u));
  const __m128i zero = _mm_setzero_si128();
  while (se - s >= 16 && de - d >= 16) {
    const __m128i* in = reinterpret_cast<const __m128i*>(s);
    const __m128i a = _mm_loadu_si128(in + 0);
    const __m128i b = _mm_loadu_si128(in + 1);
    const __m128i c = _mm_loadu_si128(in + 2);
    const __m128i e = _mm_loadu_si128(in + 3);
    const __m128i t = _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, e)), high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, zero)) != 0xFFFF) {
      if (!x86::Utf16Block8To8(s, se, d, de)) break;
      continue;
    }
    const __m128i ab = _mm_packs_epi32(a, b);
    const __m128i ce = _mm_packs_epi32(c, e);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(ab, ce));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  const __m128i top = _mm_set1_epi32(static_cast<int>(0xFFFFF800u));
  const __m128i surrogate = _mm_set1_epi32(0xD800);
  const __m128i high = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
  const __m128i bias32 = _mm_set1_epi32(0x8000);
  const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i zero = _mm_setzero_si128();
  while (se - s >= 8 && de - d >= 8) {
    const __m128i* in = reinterpret_cast<const __m128i*>(s);
    const __m128i a = _mm_loadu_si128(in + 0);
    const __m128i b = _mm_loadu_si128(in + 1);
    // Every unit must be at most FFFF and outside D800..DFFF.
    const __m128i big = _mm_and_si128(_mm_or_si128(a, b), high);
    const __m128i sa = _mm_cmpeq_epi32(_mm_and_si128(a, top), surrogate);
    const __m128i sb = _mm_cmpeq_epi32(_mm_and_si128(b, top), surrogate);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(big, zero)) != 0xFFFF ||
        _mm_movemask_epi8(_mm_or_si128(sa, sb)) != 0) {
      break;
    }
    // Signed saturation keeps x - 8000 exact for x in 0..FFFF.
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(a, bias32), _mm_sub_epi32(b, bias32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_add_epi16(packed, bias16));
    s += 8;
    d += 8;
  }
  source = s;
  target = d;
}

constexpr Kernels kSse = {Utf8To16, Utf8To32, Utf16To8, Utf16To32, Utf32To8, Utf32To16};

}  // namespace

const Kernels* SseKernels() { return &kSse; }

}  // namespace unicode
}  // namespace vesk
