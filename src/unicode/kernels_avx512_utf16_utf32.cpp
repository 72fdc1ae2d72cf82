// AVX-512 kernels between UTF-16 and UTF-32 (see kernels_avx512.h).
//
// Both take blocks of 32 source units, loaded whole at a fixed advance, so no load waits on the
// result of the step before it. A block without surrogates (UTF-16) or without anything above
// FFFF (UTF-32) is widened or narrowed whole. Past several MiB of output such blocks go out with
// streaming stores from a 64-byte boundary of the target on, so the lines they fill are not read.
#include "unicode/kernels_avx512.h"

namespace vesk {
namespace unicode {
namespace avx512 {
namespace {

// Output at least this large (in bytes) bypasses the caches.
constexpr std::size_t kStreamBytes = std::size_t{8} << 20;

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

// 64 bytes as two 32-byte loads: a 64-byte load that crosses a cache line costs far more here
// than two loads that each cross at most one.
inline __m512i Load2x256(const void* p) {
  const __m256i* q = static_cast<const __m256i*>(p);
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(q)),
                            _mm256_loadu_si256(q + 1), 1);
}

inline std::uint32_t Surrogates16(__m512i u) {
  return _mm512_cmpeq_epi16_mask(_mm512_and_si512(u, Set16(0xF800)), Set16(0xD800));
}

// Blocks of 32 UTF-16 units without surrogates, widened. A streaming run first takes the units
// up to the target's next line boundary from such a block.
template <bool kStream>
inline void BmpRun(const VeskUTF16*& s, const VeskUTF16* se, VeskUTF32*& d, VeskUTF32* de) {
  while (se - s >= 32 && de - d >= 32) {
    if (Surrogates16(Load2x256(s)) != 0) break;
    if constexpr (kStream) {
      const std::ptrdiff_t line = ToLine(d, sizeof(VeskUTF32));
      if (line != 0) {
        _mm512_mask_storeu_epi32(
            d, static_cast<__mmask16>(LowBits32(line)),
            _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s))));
        s += line;
        d += line;
        continue;
      }
    }
    Put512<kStream>(d,
                    _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s))));
    Put512<kStream>(d + 16, _mm512_cvtepu16_epi32(
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 16))));
    s += 32;
    d += 32;
  }
}

// Blocks of 32 UTF-32 units below 10000 without surrogates, narrowed (the low halves of the
// lanes gathered with one permute); a streaming run as above.
template <bool kStream>
inline void NarrowRun(const VeskUTF32*& s, const VeskUTF32* se, VeskUTF16*& d, VeskUTF16* de) {
  alignas(64) static constexpr std::uint16_t kLowHalves[32] = {
      0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
      32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
  const __m512i low_halves = _mm512_load_si512(kLowHalves);
  while (se - s >= 32 && de - d >= 32) {
    const __m512i a = Load2x256(s);
    const __m512i b = Load2x256(s + 16);
    const __m512i x = _mm512_permutex2var_epi16(a, low_halves, b);
    const std::uint32_t big = _mm512_test_epi32_mask(_mm512_or_si512(a, b), Set32(0xFFFF0000u));
    if ((big | Surrogates16(x)) != 0) break;
    if constexpr (kStream) {
      const std::ptrdiff_t line = ToLine(d, sizeof(VeskUTF16));
      if (line != 0) {
        _mm512_mask_storeu_epi16(d, LowBits32(line), x);
        s += line;
        d += line;
        continue;
      }
    }
    Put512<kStream>(d, x);
    s += 32;
    d += 32;
  }
}

}  // namespace

// UTF-16 to UTF-32. In a block with surrogates, every low surrogate must follow a high one and
// every high one be followed by a low one: with `hi` and `lo` the lanes' masks and `carry` the
// high surrogate that ended the block before, lo == (hi << 1 | carry). Each low surrogate's
// lane takes the character of its pair (its high half from the lane before, the previous
// block's last unit for lane 0), the high surrogates' lanes are dropped with compress. A high
// surrogate in the last lane is carried: its character is written with the next block, and when
// the kernel returns before that, the source cursor is left on it. A block whose mask equation
// fails is taken up to the first lane that breaks it; a block shorter than 32 units (the end of
// the source) is taken without a high surrogate at its end.
void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  const bool stream =
      Streams(static_cast<std::size_t>(se - s) * sizeof(VeskUTF32), d, sizeof(VeskUTF32));
  // The lane before each lane of a block: the last lane of `prev` (the previous block), then
  // lanes 0..30 of the block.
  alignas(64) static constexpr std::uint16_t kBefore[32] = {
      31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
      47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62};
  const __m512i before = _mm512_load_si512(kBefore);
  __m512i prev = _mm512_setzero_si512();
  std::uint32_t carry = 0;
  for (;;) {
    if (carry == 0) {
      if (stream) {
        BmpRun<true>(s, se, d, de);
      } else {
        BmpRun<false>(s, se, d, de);
      }
    }
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    const std::ptrdiff_t n = avail < 32 ? avail : 32;
    if (n <= 0 || room < n) break;
    const std::uint32_t loaded = LowBits32(n);
    const __m512i u = n == 32 ? Load2x256(s) : _mm512_maskz_loadu_epi16(loaded, s);
    const std::uint32_t sur = Surrogates16(u);
    const std::uint32_t hi =
        _mm512_cmpeq_epi16_mask(_mm512_and_si512(u, Set16(0xFC00)), Set16(0xD800));
    const std::uint32_t lo = sur & ~hi;
    // Bit i: lane i must hold a low surrogate; bit n (the lane after a short block) counts as
    // one that does not, so a short block ends before a high surrogate in its last lane.
    const std::uint64_t want = static_cast<std::uint64_t>(hi) << 1 | carry;
    const std::uint64_t bad = ((want ^ lo) & 0xFFFFFFFFu) | (n < 32 ? std::uint64_t{1} << n : 0);
    const int p = bad == 0 ? 32 : __builtin_ctzll(bad);
    // Lanes 0..p-1 are sound; the high surrogates among them wait for their low halves.
    const std::uint32_t keep = ~hi & static_cast<std::uint32_t>(LowBits64(p));
    const __m512i pu = _mm512_permutex2var_epi16(prev, before, u);
    const __m512i u0 = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(u));
    const __m512i u1 = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(u, 1));
    const __m512i p0 = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(pu));
    const __m512i p1 = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(pu, 1));
    // ((h - D800) << 10) + (l - DC00) + 10000 = (h << 10) + l - 35FDC00.
    const __m512i bias = Set32(0x35FDC00);
    const __m512i v0 = _mm512_mask_sub_epi32(u0, static_cast<__mmask16>(lo),
                                             _mm512_add_epi32(_mm512_slli_epi32(p0, 10), u0), bias);
    const __m512i v1 = _mm512_mask_sub_epi32(u1, static_cast<__mmask16>(lo >> 16),
                                             _mm512_add_epi32(_mm512_slli_epi32(p1, 10), u1), bias);
    const __mmask16 k0 = static_cast<__mmask16>(keep), k1 = static_cast<__mmask16>(keep >> 16);
    const int c0 = Pop32(k0), c1 = Pop32(k1);
    _mm512_mask_storeu_epi32(d, static_cast<__mmask16>(LowBits32(c0)),
                             _mm512_maskz_compress_epi32(k0, v0));
    _mm512_mask_storeu_epi32(d + c0, static_cast<__mmask16>(LowBits32(c1)),
                             _mm512_maskz_compress_epi32(k1, v1));
    d += c0 + c1;
    if (p == 32) {
      carry = hi >> 31;
      prev = u;
      s += 32;
      continue;
    }
    // Up to lane p, less a high surrogate in lane p - 1 (for p = 0: the carried one). A short
    // block (the end of the source) taken whole goes on, to stop there.
    const std::ptrdiff_t took = p - static_cast<std::ptrdiff_t>((want >> p) & 1);
    s += took;
    carry = 0;
    if (took < n) break;
  }
  if (stream) _mm_sfence();
  source = s - carry;
  target = d;
}

// UTF-32 to UTF-16. A block of 32 units all below 10000 and without surrogates is narrowed
// whole (the low halves of its lanes gathered with one permute). Otherwise the block goes in
// steps of 16 lanes: each lane holds its unit, or the high surrogate in its low half and the low
// one in its high half, and the halves wanted are packed with compress. A step is cut before the
// first surrogate or value above 10FFFF, and before the source end.
void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  const bool stream =
      Streams(static_cast<std::size_t>(se - s) * sizeof(VeskUTF16), d, sizeof(VeskUTF16));
  for (;;) {
    if (stream) {
      NarrowRun<true>(s, se, d, de);
    } else {
      NarrowRun<false>(s, se, d, de);
    }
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
    // Each lane: the unit itself, or high surrogate then low surrogate.
    const __m512i high = _mm512_add_epi32(_mm512_srli_epi32(v, 10), Set32(0xD7C0));
    const __m512i low = _mm512_or_si512(_mm512_and_si512(v, Set32(0x3FF)), Set32(0xDC00));
    const __m512i pair = _mm512_or_si512(high, _mm512_slli_epi32(low, 16));
    const __m512i out = _mm512_mask_mov_epi32(v, static_cast<__mmask16>(supp), pair);
    _mm512_mask_storeu_epi16(d, LowBits32(count), _mm512_maskz_compress_epi16(keep, out));
    s += n;
    d += count;
    if (n < lanes) break;
  }
  if (stream) _mm_sfence();
  source = s;
  target = d;
}

}  // namespace avx512
}  // namespace unicode
}  // namespace vesk
