// Short steps: a whole source of a few to 64 units that is all ASCII, converted with overlapping
// SSE2 loads and stores instead of a kernel call and the scalar core. A step loads only units in
// [s, se) (the last load ends at se and may overlap the one before), writes only units in
// [d, d + n) (overlapping stores write the same values twice), and either takes the whole source
// or leaves everything as it was.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace {

inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i Load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void Store64(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
inline __m128i Load32(const void* p) {
  std::int32_t x;
  std::memcpy(&x, p, 4);
  return _mm_cvtsi32_si128(x);
}

// 16 bytes widened to 16 UTF-16 units at d.
inline void Widen16(__m128i v, VeskUTF16* d) {
  const __m128i zero = _mm_setzero_si128();
  Store128(d, _mm_unpacklo_epi8(v, zero));
  Store128(d + 8, _mm_unpackhi_epi8(v, zero));
}

}  // namespace

bool ShortUtf8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF8* s = source;
  VeskUTF16* d = target;
  const std::ptrdiff_t n = se - s;
  if (n < 4 || n > kShortMax || de - d < n) return false;
  const __m128i zero = _mm_setzero_si128();
  if (n >= 16) {
    // Blocks at 0, 16, 32 (those that end by se) and one ending at se.
    __m128i any = Load128(se - 16);
    for (std::ptrdiff_t i = 0; i + 16 < n; i += 16) any = _mm_or_si128(any, Load128(s + i));
    if (_mm_movemask_epi8(any) != 0) return false;
    for (std::ptrdiff_t i = 0; i + 16 < n; i += 16) Widen16(Load128(s + i), d + i);
    Widen16(Load128(se - 16), d + n - 16);
  } else if (n >= 8) {
    const __m128i a = Load64(s);
    const __m128i b = Load64(se - 8);
    if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) return false;
    Store128(d, _mm_unpacklo_epi8(a, zero));
    Store128(d + n - 8, _mm_unpacklo_epi8(b, zero));
  } else {
    const __m128i a = Load32(s);
    const __m128i b = Load32(se - 4);
    if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) return false;
    Store64(d, _mm_unpacklo_epi8(a, zero));
    Store64(d + n - 4, _mm_unpacklo_epi8(b, zero));
  }
  source = se;
  target = d + n;
  return true;
}

bool ShortUtf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF16* s = source;
  VeskUTF8* d = target;
  const std::ptrdiff_t n = se - s;
  if (n < 4 || n > kShortMax || de - d < n) return false;
  // A unit is ASCII when no bit above the low seven is set.
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  if (n >= 8) {
    // Blocks of 8 units at 0, 8, 16, ... (those that end by se) and one ending at se.
    __m128i any = Load128(se - 8);
    for (std::ptrdiff_t i = 0; i + 8 < n; i += 8) any = _mm_or_si128(any, Load128(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(any, high), _mm_setzero_si128())) !=
        0xFFFF) {
      return false;
    }
    for (std::ptrdiff_t i = 0; i + 8 < n; i += 8) {
      const __m128i v = Load128(s + i);
      Store64(d + i, _mm_packus_epi16(v, v));
    }
    const __m128i v = Load128(se - 8);
    Store64(d + n - 8, _mm_packus_epi16(v, v));
  } else {
    const __m128i a = Load64(s);
    const __m128i b = Load64(se - 4);
    const __m128i any = _mm_or_si128(a, b);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(any, high), _mm_setzero_si128())) !=
        0xFFFF) {
      return false;
    }
    const __m128i pa = _mm_packus_epi16(a, a);
    const __m128i pb = _mm_packus_epi16(b, b);
    const std::int32_t wa = _mm_cvtsi128_si32(pa);
    const std::int32_t wb = _mm_cvtsi128_si32(pb);
    std::memcpy(d, &wa, 4);
    std::memcpy(d + n - 4, &wb, 4);
  }
  source = se;
  target = d + n;
  return true;
}

}  // namespace unicode
}  // namespace vesk
