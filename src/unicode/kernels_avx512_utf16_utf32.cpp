// AVX-512 kernels between UTF-16 and UTF-32 (see kernels_avx512.h).
//
// Both take blocks of 32 source units, loaded whole at a fixed advance, so no load waits on the
// result of the step before it. A block without surrogates (UTF-16) or without anything above
// FFFF (UTF-32) is widened or narrowed whole. Past several MiB of output, long runs of such blocks
// go out with streaming stores from a 64-byte boundary of the target on, so the lines they fill
// are not read.
#include "unicode/kernels_avx512.h"

namespace vesk {
namespace unicode {
namespace avx512 {
namespace {

inline std::uint32_t Surrogates16(__m512i u) {
  return _mm512_cmpeq_epi16_mask(_mm512_and_si512(u, Set16(0xF800)), Set16(0xD800));
}

// Sixteen UTF-32 lanes u of a UTF-16 block, with `before` the unit before each lane: the lanes
// in `lo` (low surrogates) take the character of their pair, and the lanes in `keep` are packed
// to d; with `whole`, all sixteen lanes are stored (the caller overwrites the ones after them).
inline void StorePairs(VeskUTF32* d, __m512i u, __m512i before, std::uint32_t lo,
                       std::uint32_t keep, bool whole) {
  // ((h - D800) << 10) + (l - DC00) + 10000 = (h << 10) + l - 35FDC00.
  const __m512i v =
      _mm512_mask_sub_epi32(u, static_cast<__mmask16>(lo),
                            _mm512_add_epi32(_mm512_slli_epi32(before, 10), u), Set32(0x35FDC00));
  const __mmask16 k = static_cast<__mmask16>(keep);
  const __m512i packed = _mm512_maskz_compress_epi32(k, v);
  if (whole) {
    _mm512_storeu_si512(d, packed);
  } else {
    _mm512_mask_storeu_epi32(d, static_cast<__mmask16>(LowBits32(Pop32(k))), packed);
  }
}

// No surrogate and nothing above 10FFFF in sixteen UTF-32 lanes.
inline bool Utf32Valid(__m512i v) {
  return (_mm512_cmplt_epu32_mask(_mm512_sub_epi32(v, Set32(0xD800)), Set32(0x800)) |
          _mm512_cmpgt_epu32_mask(v, Set32(0x10FFFF))) == 0;
}

// Each lane of v (below 110000, no surrogate) as UTF-16: the unit itself, or for the lanes in
// `supp` the high surrogate in the low half and the low one in the high half.
inline __m512i PairLanes(__m512i v, unsigned supp) {
  const __m512i high = _mm512_add_epi32(_mm512_srli_epi32(v, 10), Set32(0xD7C0));
  const __m512i low = _mm512_or_si512(_mm512_and_si512(v, Set32(0x3FF)), Set32(0xDC00));
  const __m512i pair = _mm512_or_si512(high, _mm512_slli_epi32(low, 16));
  return _mm512_mask_mov_epi32(v, static_cast<__mmask16>(supp), pair);
}

// Sixteen valid UTF-32 lanes as UTF-16, packed; `count` is set to their units (16 to 32).
inline __m512i PackPairs32(__m512i v, int& count) {
  const unsigned supp = _mm512_test_epi32_mask(v, Set32(0xFFFF0000u));
  const std::uint32_t keep = 0x55555555u | _pdep_u32(supp, 0xAAAAAAAAu);
  count = 16 + Pop32(supp);
  return _mm512_maskz_compress_epi16(keep, PairLanes(v, supp));
}

}  // namespace

// Converts the first n lanes of the UTF-16 block u (n <= 32, lanes from n on zero) as far as
// they are sound, less a high surrogate in the last lane taken: the kernel's last step. `prev1`
// and `carry` are the upper lanes of the block before, widened, and its waiting high surrogate.
inline void LastBlock16(const VeskUTF16*& s, VeskUTF32*& d, __m512i u, std::ptrdiff_t n,
                        __m512i prev1, std::uint32_t carry) {
  const std::uint32_t sur = Surrogates16(u);
  const std::uint32_t hi =
      _mm512_cmpeq_epi16_mask(_mm512_and_si512(u, Set16(0xFC00)), Set16(0xD800));
  const std::uint32_t lo = sur & ~hi;
  // Bit i: lane i must hold a low surrogate; bit n (the lane after a short block) counts as
  // one that does not, so a short block ends before a high surrogate in its last lane.
  const std::uint64_t want = static_cast<std::uint64_t>(hi) << 1 | carry;
  const std::uint64_t bad = ((want ^ lo) & 0xFFFFFFFFu) | (n < 32 ? std::uint64_t{1} << n : 0);
  const int p = bad == 0 ? 32 : __builtin_ctzll(bad);
  const std::uint32_t keep = ~hi & static_cast<std::uint32_t>(LowBits64(p));
  const __m512i u0 = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(u));
  const __m512i u1 = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(u, 1));
  const int c0 = Pop32(keep & 0xFFFF);
  StorePairs(d, u0, _mm512_alignr_epi32(u0, prev1, 15), lo, keep, false);
  StorePairs(d + c0, u1, _mm512_alignr_epi32(u1, u0, 15), lo >> 16, keep >> 16, false);
  d += Pop32(keep);
  // Up to lane p, less a high surrogate in lane p - 1 (for p = 0: the carried one).
  s += p - static_cast<std::ptrdiff_t>((want >> p) & 1);
}

// UTF-16 to UTF-32. A block without surrogates (and without a high surrogate carried from the
// block before) is widened whole. In a block with surrogates every low surrogate must follow a
// high one and every high one be followed by a low one: with `hi` and `lo` the lanes' masks and
// `carry` the high surrogate that ended the block before, lo == (hi << 1 | carry). Each low
// surrogate's lane takes the character of its pair (its high half from the lane before, the
// previous block's last unit for lane 0), the high surrogates' lanes are dropped with compress. A
// high surrogate in the last lane is carried: its character is written with the next block, and
// when the kernel returns before that, the source cursor is left on it. A block whose mask
// equation fails is taken up to the first lane that breaks it; a last block shorter than 32
// units is taken without a high surrogate at its end.
template <bool kStream>
void Utf16To32Blocks(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target,
                     VeskUTF32* de) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  __m512i prev1 = _mm512_setzero_si512();  // the upper 16 lanes of the block before, widened
  std::uint32_t carry = 0;
  [[maybe_unused]] std::ptrdiff_t run = 0;  // units of the current run of whole blocks
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    if (avail < 32 || de - d < 32) {
      if (avail > 0 && avail < 32 && de - d >= avail) {
        LastBlock16(s, d, _mm512_maskz_loadu_epi16(static_cast<__mmask32>(LowBits32(avail)), s),
                    avail, prev1, carry);
        carry = 0;
      }
      break;
    }
    const __m512i u = Load2x256(s);
    const std::uint32_t sur = Surrogates16(u);
    if ((sur | carry) == 0) {
      if constexpr (kStream) {
        if (run < kWarmUnits) {
          run += 32;
        } else {
          const std::ptrdiff_t line = ToLine(d, sizeof(VeskUTF32));
          if (line != 0) {
            _mm512_mask_storeu_epi32(d, static_cast<__mmask16>(LowBits32(line)),
                                     _mm512_cvtepu16_epi32(_mm512_castsi512_si256(u)));
            s += line;
            d += line;
            continue;
          }
          Put512<true>(d, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(u)));
          Put512<true>(d + 16, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(u, 1)));
          s += 32;
          d += 32;
          continue;
        }
      }
      Put512<false>(d, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(u)));
      Put512<false>(d + 16, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(u, 1)));
      s += 32;
      d += 32;
      continue;
    }
    run = 0;
    const std::uint32_t hi =
        _mm512_cmpeq_epi16_mask(_mm512_and_si512(u, Set16(0xFC00)), Set16(0xD800));
    const std::uint32_t lo = sur & ~hi;
    if (lo != ((hi << 1) | carry)) {
      LastBlock16(s, d, u, 32, prev1, carry);
      carry = 0;
      break;
    }
    const __m512i u0 = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(u));
    const __m512i u1 = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(u, 1));
    const std::uint32_t keep = ~hi;
    const int c0 = Pop32(keep & 0xFFFF);
    // A whole block gives at least 16 units (at most 16 high surrogates), so the second store
    // covers what the first one stores after its c0 units; both fit in the 32 units of room.
    StorePairs(d, u0, _mm512_alignr_epi32(u0, prev1, 15), lo, keep, true);
    StorePairs(d + c0, u1, _mm512_alignr_epi32(u1, u0, 15), lo >> 16, keep >> 16, false);
    d += Pop32(keep);
    carry = hi >> 31;
    prev1 = u1;
    s += 32;
  }
  if constexpr (kStream) _mm_sfence();
  source = s - carry;
  target = d;
}

void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  if (Streams(static_cast<std::size_t>(se - source) * sizeof(VeskUTF32), target,
              sizeof(VeskUTF32))) {
    Utf16To32Blocks<true>(source, se, target, de);
  } else {
    Utf16To32Blocks<false>(source, se, target, de);
  }
}

// UTF-32 to UTF-16. A block of 32 units all below 10000 and without surrogates is narrowed
// whole (the low halves of its lanes gathered with one permute). A block without surrogates or
// values above 10FFFF goes in two halves of 16 lanes: each lane holds its unit, or the high
// surrogate in its low half and the low one in its high half, and the halves wanted are packed
// with compress. Any other block, and the end of the source, go in steps of 16 lanes cut before
// the first surrogate or value above 10FFFF and before the source end.
template <bool kStream>
void Utf32To16Blocks(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target,
                     VeskUTF16* de) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  alignas(64) static constexpr std::uint16_t kLowHalves[32] = {
      0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
      32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
  const __m512i low_halves = _mm512_load_si512(kLowHalves);
  [[maybe_unused]] std::ptrdiff_t run = 0;  // units of the current run of whole blocks
  // The second half of a block with pairs waits (see PackedOut); only the loop of single blocks
  // leaves one waiting, and it is stored before that loop is left.
  PackedOut<VeskUTF16> out;
  for (;;) {
    if constexpr (!kStream) {
      // Two blocks a round while both are narrowed whole: one test and one branch for both.
      while (se - s >= 64 && de - d >= 64) {
        const __m512i a = Load2x256(s), b = Load2x256(s + 16);
        const __m512i c = Load2x256(s + 32), e = Load2x256(s + 48);
        const __m512i x = _mm512_permutex2var_epi16(a, low_halves, b);
        const __m512i y = _mm512_permutex2var_epi16(c, low_halves, e);
        const std::uint32_t big = _mm512_test_epi32_mask(
            _mm512_or_si512(_mm512_or_si512(a, b), _mm512_or_si512(c, e)), Set32(0xFFFF0000u));
        if ((big | Surrogates16(x) | Surrogates16(y)) != 0) break;
        _mm512_storeu_si512(d, x);
        _mm512_storeu_si512(d + 32, y);
        s += 64;
        d += 64;
      }
    }
    while (se - s >= 32 && de - d >= 32) {
      const __m512i a = Load2x256(s);
      const __m512i b = Load2x256(s + 16);
      const __m512i x = _mm512_permutex2var_epi16(a, low_halves, b);
      const std::uint32_t big = _mm512_test_epi32_mask(_mm512_or_si512(a, b), Set32(0xFFFF0000u));
      if ((big | Surrogates16(x)) == 0) {
        out.Precede(32, de);
        if constexpr (kStream) {
          if (run < kWarmUnits) {
            run += 32;
          } else {
            const std::ptrdiff_t line = ToLine(d, sizeof(VeskUTF16));
            if (line != 0) {
              _mm512_mask_storeu_epi16(d, LowBits32(line), x);
              s += line;
              d += line;
              continue;
            }
            Put512<true>(d, x);
            s += 32;
            d += 32;
            continue;
          }
        }
        Put512<false>(d, x);
        s += 32;
        d += 32;
        continue;
      }
      run = 0;
      if (de - d < 64 || !Utf32Valid(a) || !Utf32Valid(b)) break;
      // Each half gives at least 16 units, so the second one covers what the first one stores
      // after its units; both fit in the 64 units of room.
      int ca, cb;
      const __m512i pa = PackPairs32(a, ca);
      const __m512i pb = PackPairs32(b, cb);
      out.Precede(ca, de);
      _mm512_storeu_si512(d, pa);
      out.Put(d + ca, pb, cb, de);
      d += ca + cb;
      s += 32;
    }
    out.Flush();
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    // One step of at most 16 lanes.
    const std::ptrdiff_t lanes = avail < 16 ? avail : 16;
    const __mmask16 loaded = static_cast<__mmask16>(LowBits32(lanes));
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
    _mm512_mask_storeu_epi16(d, LowBits32(count),
                             _mm512_maskz_compress_epi16(keep, PairLanes(v, supp)));
    s += n;
    d += count;
    if (n < lanes) break;
  }
  if constexpr (kStream) _mm_sfence();
  source = s;
  target = d;
}

void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  if (Streams(static_cast<std::size_t>(se - source) * sizeof(VeskUTF16), target,
              sizeof(VeskUTF16))) {
    Utf32To16Blocks<true>(source, se, target, de);
  } else {
    Utf32To16Blocks<false>(source, se, target, de);
  }
}

}  // namespace avx512
}  // namespace unicode
}  // namespace vesk
