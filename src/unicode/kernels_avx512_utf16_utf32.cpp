// AVX-512 kernels between UTF-16 and UTF-32 (see kernels_avx512.h).
#include "unicode/kernels_avx512.h"

namespace vesk {
namespace unicode {
namespace avx512 {

void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    const __mmask16 loaded = static_cast<__mmask16>(LowBits32(avail));
    const __m512i u = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(loaded, s));
    const __m512i top6 = _mm512_and_si512(u, Set32(0xFC00));
    const unsigned hi = _mm512_mask_cmpeq_epu32_mask(loaded, top6, Set32(0xD800));
    const unsigned lo = _mm512_mask_cmpeq_epu32_mask(loaded, top6, Set32(0xDC00));
    std::ptrdiff_t n = avail < 16 ? avail : 16;
    if ((hi >> (n - 1)) & 1) --n;
    const unsigned unpaired = ((lo & ~(hi << 1)) | (hi & ~(lo >> 1))) & LowBits32(n);
    if (unpaired != 0) n = __builtin_ctz(unpaired);
    if (n <= 0) break;
    const unsigned w = LowBits32(n);
    const __mmask16 keep = static_cast<__mmask16>(w & ~lo);
    const int count = Pop32(keep);
    if (room < count) break;
    const __m512i next = _mm512_alignr_epi32(_mm512_setzero_si512(), u, 1);
    // ((h - D800) << 10) + (l - DC00) + 10000 = (h << 10) + l - 35FDC00.
    const __m512i joined =
        _mm512_sub_epi32(_mm512_add_epi32(_mm512_slli_epi32(u, 10), next), Set32(0x35FDC00));
    const __m512i out = _mm512_mask_mov_epi32(u, static_cast<__mmask16>(hi & w), joined);
    _mm512_mask_storeu_epi32(d, static_cast<__mmask16>(LowBits32(count)),
                             _mm512_maskz_compress_epi32(keep, out));
    s += n;
    d += count;
  }
  source = s;
  target = d;
}

void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    const __mmask16 loaded = static_cast<__mmask16>(LowBits32(avail));
    const __m512i v = _mm512_maskz_loadu_epi32(loaded, s);
    const __mmask16 surrogate =
        _mm512_cmplt_epu32_mask(_mm512_sub_epi32(v, Set32(0xD800)), Set32(0x800));
    const __mmask16 above = _mm512_cmpgt_epu32_mask(v, Set32(0x10FFFF));
    const unsigned stop =
        static_cast<unsigned>(surrogate | above | static_cast<__mmask16>(~loaded));
    const int n = stop == 0 ? 16 : __builtin_ctz(stop);
    if (n == 0) break;
    const unsigned w = LowBits32(n);
    const unsigned supp = _mm512_cmpge_epu32_mask(v, Set32(0x10000)) & w;
    const std::uint32_t keep = _pdep_u32(w, 0x55555555u) | _pdep_u32(supp, 0xAAAAAAAAu);
    const int count = Pop32(keep);
    if (room < count) break;
    // Each lane: the unit itself, or high surrogate then low surrogate.
    const __m512i high = _mm512_add_epi32(_mm512_srli_epi32(v, 10), Set32(0xD7C0));
    const __m512i low = _mm512_or_si512(_mm512_and_si512(v, Set32(0x3FF)), Set32(0xDC00));
    const __m512i pair = _mm512_or_si512(high, _mm512_slli_epi32(low, 16));
    const __m512i out = _mm512_mask_mov_epi32(v, static_cast<__mmask16>(supp), pair);
    _mm512_mask_storeu_epi16(d, LowBits32(count), _mm512_maskz_compress_epi16(keep, out));
    s += n;
    d += count;
  }
  source = s;
  target = d;
}

}  // namespace avx512
}  // namespace unicode
}  // namespace vesk
