// SSE2 / SSSE3 kernels: the run kernels of runs128.h over SSE2 primitives, with the block steps
// of kernels_x86.h (UTF-8 decoding, UTF-16 / UTF-32 encoding as UTF-8) for blocks that are not
// ASCII.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>

#include "unicode/convert_internal.h"
#include "unicode/kernels_x86.h"
#include "unicode/runs128.h"

namespace vesk {
namespace unicode {
namespace {

struct Sse2 {
  using Reg = __m128i;

  static Reg Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, Reg v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }

  static bool Ascii8(Reg v) { return _mm_movemask_epi8(v) == 0; }
  static bool Ascii16(Reg v) { return NoneOf(v, _mm_set1_epi16(static_cast<short>(0xFF80))); }
  static bool Ascii32(Reg v) { return NoneOf(v, _mm_set1_epi32(static_cast<int>(0xFFFFFF80u))); }
  static bool NoSurrogate16(Reg v) {
    const Reg top5 = _mm_set1_epi16(static_cast<short>(0xF800));
    const Reg surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, top5), surrogate)) == 0;
  }
  static bool Bmp32(Reg a, Reg b) {
    const Reg top = _mm_set1_epi32(static_cast<int>(0xFFFFF800u));
    const Reg surrogate = _mm_set1_epi32(0xD800);
    const Reg sa = _mm_cmpeq_epi32(_mm_and_si128(a, top), surrogate);
    const Reg sb = _mm_cmpeq_epi32(_mm_and_si128(b, top), surrogate);
    return NoneOf(_mm_or_si128(a, b), _mm_set1_epi32(static_cast<int>(0xFFFF0000u))) &&
           _mm_movemask_epi8(_mm_or_si128(sa, sb)) == 0;
  }

  static Reg Widen8To16Lo(Reg v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static Reg Widen8To16Hi(Reg v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  static Reg Widen16To32Lo(Reg v) { return _mm_unpacklo_epi16(v, _mm_setzero_si128()); }
  static Reg Widen16To32Hi(Reg v) { return _mm_unpackhi_epi16(v, _mm_setzero_si128()); }

  static Reg Narrow16To8(Reg a, Reg b) { return _mm_packus_epi16(a, b); }
  static Reg Narrow32To8(Reg a, Reg b, Reg c, Reg e) {
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, e));
  }
  // Signed saturation keeps x - 8000 exact for x in 0..FFFF.
  static Reg Narrow32To16(Reg a, Reg b) {
    const Reg bias32 = _mm_set1_epi32(0x8000);
    const Reg packed = _mm_packs_epi32(_mm_sub_epi32(a, bias32), _mm_sub_epi32(b, bias32));
    return _mm_add_epi16(packed, _mm_set1_epi16(static_cast<short>(0x8000)));
  }

 private:
  // No bit of mask is set in any lane of v.
  static bool NoneOf(Reg v, Reg mask) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), _mm_setzero_si128())) == 0xFFFF;
  }
};

struct SseBlocks {
  static bool Take(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF16*& d, VeskUTF16* de) {
    return x86::Utf8Block8To16(s, se, d, de);
  }
  static bool Take(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF32*& d, VeskUTF32* de) {
    return x86::Utf8Block8To32(s, se, d, de);
  }
  // UTF-16 or UTF-32 to UTF-8.
  template <class S>
  static bool Take(const S*& s, const S* se, VeskUTF8*& d, VeskUTF8* de) {
    return x86::Utf16Block8To8(s, se, d, de);
  }
};

}  // namespace

const Kernels* SseKernels() { return &runs128::Runs<Sse2, SseBlocks>::kTable; }

}  // namespace unicode
}  // namespace vesk
