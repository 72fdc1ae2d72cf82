// Block steps of the SSSE3 kernels and the shuffle tables that the AVX2 kernels share with them.
// Every function here has internal linkage, so each kernel file gets its own copy compiled for
// its own instruction set.
//
// Utf8Block8To16 / Utf8Block8To32 decode exactly eight characters of one to three bytes from a
// 32-byte window: the positions of the first nine sequence starts (bytes that are not 80..BF)
// give each character's length, which must match what its lead byte announces; the lead, second
// and third bytes of each character are gathered with byte shuffles. Eight characters always
// give eight units, so the block is stored whole and nothing is written after it. A block that
// holds anything else (a four-byte or ill-formed sequence, fewer than nine starts) is left
// untouched and the step returns false.
#pragma once

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>
#include <cstring>

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace x86 {
namespace {

// Positions of the set bits of a byte, packed from the low end of a 64-bit word.
struct BitPositions {
  std::uint64_t pos[256];
  constexpr BitPositions() : pos() {
    for (int m = 0; m < 256; ++m) {
      std::uint64_t p = 0;
      int k = 0;
      for (int b = 0; b < 8; ++b) {
        if (m & (1 << b)) p |= static_cast<std::uint64_t>(b) << (8 * k++);
      }
      pos[m] = p;
    }
  }
};
constexpr BitPositions kBitPositions{};

// Shuffles that move the first c packed bytes to lanes k..k+c-1 (every other lane zero).
struct Placement {
  unsigned char shuffle[17][9][16];
  constexpr Placement() : shuffle() {
    for (int k = 0; k <= 16; ++k) {
      for (int c = 0; c <= 8; ++c) {
        for (int j = 0; j < 16; ++j) {
          shuffle[k][c][j] = (j >= k && j < k + c) ? static_cast<unsigned char>(j - k) : 0x80;
        }
      }
    }
  }
};
constexpr Placement kPlacement{};

inline __m128i Place(__m128i packed, int k, int c) {
  return _mm_shuffle_epi8(
      packed,
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlacement.shuffle[k > 16 ? 16 : k][c])));
}

// Set bits of a byte by table: SSSE3 has no population count instruction, and the compiler's
// builtin is then a library call.
struct BitCounts {
  unsigned char count[256];
  constexpr BitCounts() : count() {
    for (int m = 1; m < 256; ++m) count[m] = static_cast<unsigned char>(count[m >> 1] + (m & 1));
  }
};
constexpr BitCounts kBitCounts{};
inline int PopCount8(unsigned x) { return kBitCounts.count[x & 0xFFu]; }

// Bytes of `lo:hi` (32 bytes) selected by byte indexes 0..31.
inline __m128i Gather32(__m128i lo, __m128i hi, __m128i idx) {
  const __m128i from_lo = _mm_shuffle_epi8(lo, _mm_adds_epu8(idx, _mm_set1_epi8(0x70)));
  const __m128i from_hi = _mm_shuffle_epi8(hi, _mm_sub_epi8(idx, _mm_set1_epi8(16)));
  return _mm_or_si128(from_lo, from_hi);
}

// Unsigned lo <= v <= hi per byte.
inline __m128i InRange8(__m128i v, std::uint8_t lo, std::uint8_t hi) {
  const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo)));
  const __m128i k = _mm_set1_epi8(static_cast<char>(hi - lo));
  return _mm_cmpeq_epi8(_mm_min_epu8(t, k), t);
}

// Decodes eight characters at s into eight UTF-16 values (low lanes of the result) and returns
// the number of source bytes they take, or 0 when the window does not start with eight valid
// one- to three-byte characters. Needs 32 readable bytes at s.
inline int Decode8(const VeskUTF8* s, __m128i& values) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
  // Continuation bytes are -128..-65 as signed bytes.
  const __m128i limit = _mm_set1_epi8(-64);
  const unsigned cont = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(limit, lo))) |
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(limit, hi))) << 16;
  std::uint32_t starts = ~cont;
  if ((starts & 1u) == 0) return 0;
  // Ninth start: clear the eight lowest set bits.
  std::uint32_t rest = starts;
  for (int i = 0; i < 8; ++i) rest &= rest - 1;
  if (rest == 0) return 0;
  const int end = __builtin_ctz(rest);
  if (end > 24) return 0;  // some character would be longer than three bytes
  // Positions of the first nine starts: each byte group's positions, shuffled into place after
  // the groups before it.
  const unsigned m0 = starts & 0xFFu, m1 = (starts >> 8) & 0xFFu, m2 = (starts >> 16) & 0xFFu,
                 m3 = starts >> 24;
  const int c0 = PopCount8(m0), c1 = PopCount8(m1), c2 = PopCount8(m2), c3 = PopCount8(m3);
  const __m128i g0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kBitPositions.pos[m0]));
  const __m128i g1 = _mm_add_epi8(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kBitPositions.pos[m1])), _mm_set1_epi8(8));
  const __m128i g2 = _mm_add_epi8(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kBitPositions.pos[m2])), _mm_set1_epi8(16));
  const __m128i g3 = _mm_add_epi8(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kBitPositions.pos[m3])), _mm_set1_epi8(24));
  const __m128i idx =
      _mm_or_si128(_mm_or_si128(Place(g0, 0, c0), Place(g1, c0, c1)),
                   _mm_or_si128(Place(g2, c0 + c1, c2), Place(g3, c0 + c1 + c2, c3)));
  const __m128i len = _mm_sub_epi8(_mm_srli_si128(idx, 1), idx);
  const __m128i one = _mm_set1_epi8(1);
  const __m128i b0 = Gather32(lo, hi, idx);
  const __m128i b1 = Gather32(lo, hi, _mm_add_epi8(idx, one));
  const __m128i b2 = Gather32(lo, hi, _mm_add_epi8(idx, _mm_set1_epi8(2)));
  const __m128i is1 = _mm_cmpgt_epi8(b0, _mm_set1_epi8(-1));
  const __m128i is2 = InRange8(b0, 0xC2, 0xDF);
  const __m128i is3 = InRange8(b0, 0xE0, 0xEF);
  const __m128i expected = _mm_or_si128(
      _mm_and_si128(is1, one),
      _mm_or_si128(_mm_and_si128(is2, _mm_set1_epi8(2)), _mm_and_si128(is3, _mm_set1_epi8(3))));
  // E0 needs a second byte A0..BF (no overlong forms), ED one of 80..9F (no surrogates).
  const __m128i e0 = _mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(0xE0)));
  const __m128i ed = _mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(0xED)));
  const __m128i b1_low = InRange8(b1, 0x80, 0x9F);
  const __m128i bad = _mm_or_si128(_mm_and_si128(e0, b1_low), _mm_andnot_si128(b1_low, ed));
  const __m128i ok = _mm_andnot_si128(bad, _mm_cmpeq_epi8(len, expected));
  if ((_mm_movemask_epi8(ok) & 0xFF) != 0xFF) return 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i w0 = _mm_unpacklo_epi8(b0, zero);
  const __m128i w1 = _mm_and_si128(_mm_unpacklo_epi8(b1, zero), _mm_set1_epi16(0x3F));
  const __m128i w2 = _mm_and_si128(_mm_unpacklo_epi8(b2, zero), _mm_set1_epi16(0x3F));
  const __m128i v2 = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(w0, _mm_set1_epi16(0x1F)), 6), w1);
  const __m128i v3 = _mm_or_si128(_mm_slli_epi16(w0, 12), _mm_or_si128(_mm_slli_epi16(w1, 6), w2));
  const __m128i m1w = _mm_unpacklo_epi8(is1, is1);
  const __m128i m2w = _mm_unpacklo_epi8(is2, is2);
  const __m128i m3w = _mm_unpacklo_epi8(is3, is3);
  values = _mm_or_si128(_mm_and_si128(m1w, w0),
                        _mm_or_si128(_mm_and_si128(m2w, v2), _mm_and_si128(m3w, v3)));
  return end;
}

// Byte shuffles that pack the 16-bit lanes selected by an 8-bit mask to the low lanes.
struct LanePacking {
  unsigned char shuffle[256][16];
  constexpr LanePacking() : shuffle() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int i = 0; i < 8; ++i) {
        if (m & (1 << i)) {
          shuffle[m][k++] = static_cast<unsigned char>(2 * i);
          shuffle[m][k++] = static_cast<unsigned char>(2 * i + 1);
        }
      }
      while (k < 16) shuffle[m][k++] = 0x80;
    }
  }
};
constexpr LanePacking kLanePacking{};

// Decodes the characters of one- and two-byte UTF-8 that start in the 8 positions at s (the
// 16 bytes at s are in v): their UTF-16 values packed into the low lanes of `values`, their
// number in `count` (4 to 8) and the bytes they take in `used` (8 or 9). False when a lead is
// anything else or a continuation byte is not where a lead announces one.
inline bool DecodeGroup12(__m128i v, __m128i& values, int& count, int& used) {
  const unsigned cont =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-64), v)));
  const unsigned lead = ~cont & 0xFFu;
  const __m128i two = InRange8(v, 0xC2, 0xDF);
  const unsigned is2 = static_cast<unsigned>(_mm_movemask_epi8(two)) & lead;
  const unsigned is1 = ~static_cast<unsigned>(_mm_movemask_epi8(v)) & lead;
  if ((is1 | is2) != lead) return false;
  if (((cont ^ (is2 << 1)) & 0x1FFu) != 0) return false;
  const __m128i zero = _mm_setzero_si128();
  const __m128i w0 = _mm_unpacklo_epi8(v, zero);
  const __m128i w1 =
      _mm_and_si128(_mm_unpacklo_epi8(_mm_srli_si128(v, 1), zero), _mm_set1_epi16(0x3F));
  const __m128i v2 = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(w0, _mm_set1_epi16(0x1F)), 6), w1);
  const __m128i m2 = _mm_unpacklo_epi8(two, two);
  const __m128i lanes = _mm_or_si128(_mm_and_si128(m2, v2), _mm_andnot_si128(m2, w0));
  values = _mm_shuffle_epi8(
      lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanePacking.shuffle[lead])));
  count = PopCount8(lead);
  used = 8 + static_cast<int>((is2 >> 7) & 1u);
  return true;
}

// Mixed text: sixteen or eight ASCII bytes, a group of one- and two-byte characters starting in
// eight positions, or eight decoded characters of one to three bytes per step, while 32 source
// bytes and 24 target units remain. A group's 4..8 units are stored 8 units wide only when the
// next step is taken (it writes at least 4 units right after them, covering the rest); the
// last group is stored exactly. Returns whether it took anything.
inline bool Utf8Block8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target,
                           VeskUTF16* de) {
  const VeskUTF8* s = source;
  VeskUTF16* d = target;
  const __m128i zero = _mm_setzero_si128();
  __m128i values, pending = zero;
  int pending_count = 0;
  while (se - s >= 32 && de - d >= 24) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const int high = _mm_movemask_epi8(v);
    int count, used;
    if ((high & 0xFF) == 0) {
      if (pending_count != 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), pending);
        d += pending_count;
        pending_count = 0;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
      if (high == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
        s += 16;
        d += 16;
      } else {
        s += 8;
        d += 8;
      }
      continue;
    }
    if (DecodeGroup12(v, values, count, used)) {
      if (pending_count != 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), pending);
        d += pending_count;
      }
      pending = values;
      pending_count = count;
      s += used;
      continue;
    }
    const int n = Decode8(s, values);
    if (n == 0) break;
    if (pending_count != 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), pending);
      d += pending_count;
      pending_count = 0;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), values);
    s += n;
    d += 8;
  }
  if (pending_count != 0) {
    alignas(16) VeskUTF16 buf[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(buf), pending);
    std::memcpy(d, buf, static_cast<std::size_t>(pending_count) * sizeof(VeskUTF16));
    d += pending_count;
  }
  const bool took = s != source;
  source = s;
  target = d;
  return took;
}

inline void StoreWide8(VeskUTF32* d, __m128i values) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(values, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), _mm_unpackhi_epi16(values, zero));
}

inline bool Utf8Block8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target,
                           VeskUTF32* de) {
  const VeskUTF8* s = source;
  VeskUTF32* d = target;
  const __m128i zero = _mm_setzero_si128();
  __m128i values, pending = zero;
  int pending_count = 0;
  while (se - s >= 32 && de - d >= 24) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    int count, used;
    if ((_mm_movemask_epi8(v) & 0xFF) == 0) {
      if (pending_count != 0) {
        StoreWide8(d, pending);
        d += pending_count;
        pending_count = 0;
      }
      StoreWide8(d, _mm_unpacklo_epi8(v, zero));
      s += 8;
      d += 8;
      continue;
    }
    if (DecodeGroup12(v, values, count, used)) {
      if (pending_count != 0) {
        StoreWide8(d, pending);
        d += pending_count;
      }
      pending = values;
      pending_count = count;
      s += used;
      continue;
    }
    const int n = Decode8(s, values);
    if (n == 0) break;
    if (pending_count != 0) {
      StoreWide8(d, pending);
      d += pending_count;
      pending_count = 0;
    }
    StoreWide8(d, values);
    s += n;
    d += 8;
  }
  if (pending_count != 0) {
    alignas(16) VeskUTF32 buf[8];
    StoreWide8(buf, pending);
    std::memcpy(d, buf, static_cast<std::size_t>(pending_count) * sizeof(VeskUTF32));
    d += pending_count;
  }
  const bool took = s != source;
  source = s;
  target = d;
  return took;
}

// Byte shuffles that pack eight 16-bit lanes of [lead, trail] pairs into UTF-8: for each set
// bit of the index (lane i is ASCII) only the lane's first byte is kept.
struct PairPacking {
  unsigned char shuffle[256][16];
  constexpr PairPacking() : shuffle() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int i = 0; i < 8; ++i) {
        shuffle[m][k++] = static_cast<unsigned char>(2 * i);
        if ((m & (1 << i)) == 0) shuffle[m][k++] = static_cast<unsigned char>(2 * i + 1);
      }
      while (k < 16) shuffle[m][k++] = 0x80;
    }
  }
};
constexpr PairPacking kPairPacking{};

// Interleave of three 8-byte rows (first bytes, second bytes, third bytes) into 24 bytes.
alignas(16) constexpr unsigned char kTripleLo[2][16] = {
    {0, 8, 0x80, 1, 9, 0x80, 2, 10, 0x80, 3, 11, 0x80, 4, 12, 0x80, 5},
    {0x80, 0x80, 0, 0x80, 0x80, 1, 0x80, 0x80, 2, 0x80, 0x80, 3, 0x80, 0x80, 4, 0x80}};
alignas(16) constexpr unsigned char kTripleHi[2][16] = {
    {13, 0x80, 6, 14, 0x80, 7, 15, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    {0x80, 5, 0x80, 0x80, 6, 0x80, 0x80, 7, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}};

inline __m128i LoadConst(const unsigned char* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// UTF-16 (or UTF-32 at most FFFF) to UTF-8 in blocks of eight units: blocks of one- and two-byte
// characters (every unit below 800) are packed with a byte shuffle into 8..16 bytes; blocks of
// eight three-byte characters (800..FFFF, no surrogates) give exactly 24 bytes. A packed block is
// stored 16 bytes wide only once the next block is taken, which overwrites the bytes past its end
// (the next block writes at least 8 bytes); the last packed block is stored exactly. Stops at the
// first block of any other kind. Returns whether it took anything.
// Eight source units as 16-bit lanes; false when a UTF-32 unit is above FFFF.
inline bool Load8(const VeskUTF16* s, __m128i& a) {
  a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  return true;
}
inline bool Load8(const VeskUTF32* s, __m128i& a) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4));
  const __m128i high =
      _mm_and_si128(_mm_or_si128(x, y), _mm_set1_epi32(static_cast<int>(0xFFFF0000u)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) != 0xFFFF) return false;
  // Signed saturation keeps x - 8000 exact for x in 0..FFFF.
  const __m128i bias = _mm_set1_epi32(0x8000);
  a = _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(x, bias), _mm_sub_epi32(y, bias)),
                    _mm_set1_epi16(static_cast<short>(0x8000)));
  return true;
}

template <class S>
inline bool Utf16Block8To8(const S*& source, const S* se, VeskUTF8*& target, VeskUTF8* de) {
  const S* s = source;
  VeskUTF8* d = target;
  const __m128i zero = _mm_setzero_si128();
  __m128i pending = zero;
  int pending_len = 0;  // 0: nothing pending
  while (se - s >= 8 && de - d >= 48) {
    __m128i a;
    if (!Load8(s, a)) break;
    const __m128i m6 = _mm_set1_epi16(0x3F);
    const __m128i trail = _mm_or_si128(_mm_and_si128(a, m6), _mm_set1_epi16(0x80));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(
            _mm_and_si128(a, _mm_set1_epi16(static_cast<short>(0xF800))), zero)) == 0xFFFF) {
      const __m128i ascii =
          _mm_cmpeq_epi16(_mm_and_si128(a, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
      const unsigned m =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii, zero))) & 0xFFu;
      const __m128i lead = _mm_or_si128(_mm_srli_epi16(a, 6), _mm_set1_epi16(0xC0));
      const __m128i pair = _mm_or_si128(lead, _mm_slli_epi16(trail, 8));
      const __m128i bytes = _mm_or_si128(_mm_and_si128(ascii, a), _mm_andnot_si128(ascii, pair));
      const __m128i out = _mm_shuffle_epi8(bytes, LoadConst(kPairPacking.shuffle[m]));
      if (pending_len != 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), pending);
        d += pending_len;
      }
      pending = out;
      pending_len = 16 - PopCount8(m);
      s += 8;
      continue;
    }
    const __m128i top5 = _mm_and_si128(a, _mm_set1_epi16(static_cast<short>(0xF800)));
    const __m128i small =
        _mm_cmpeq_epi16(_mm_and_si128(a, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
    const __m128i surrogate = _mm_cmpeq_epi16(top5, _mm_set1_epi16(static_cast<short>(0xD800)));
    if (_mm_movemask_epi8(_mm_or_si128(small, surrogate)) != 0) break;
    // Eight three-byte characters.
    const __m128i b0 = _mm_or_si128(_mm_srli_epi16(a, 12), _mm_set1_epi16(0xE0));
    const __m128i b1 = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(a, 6), m6), _mm_set1_epi16(0x80));
    const __m128i rows01 = _mm_packus_epi16(b0, b1);
    const __m128i rows2 = _mm_packus_epi16(trail, zero);
    const __m128i lo = _mm_or_si128(_mm_shuffle_epi8(rows01, LoadConst(kTripleLo[0])),
                                    _mm_shuffle_epi8(rows2, LoadConst(kTripleLo[1])));
    const __m128i hi = _mm_or_si128(_mm_shuffle_epi8(rows01, LoadConst(kTripleHi[0])),
                                    _mm_shuffle_epi8(rows2, LoadConst(kTripleHi[1])));
    if (pending_len != 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), pending);
      d += pending_len;
      pending_len = 0;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), lo);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), hi);
    d += 24;
    s += 8;
  }
  if (pending_len != 0) {
    alignas(16) unsigned char buf[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(buf), pending);
    std::memcpy(d, buf, static_cast<std::size_t>(pending_len));
    d += pending_len;
  }
  const bool took = s != source;
  source = s;
  target = d;
  return took;
}

}  // namespace
}  // namespace x86
}  // namespace unicode
}  // namespace vesk
