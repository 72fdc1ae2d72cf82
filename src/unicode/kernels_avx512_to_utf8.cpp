// AVX-512 kernels to UTF-8: blocks of UTF-32 or UTF-16 units encoded in their lanes and packed
// with compress (see kernels_avx512.h).
#include "unicode/kernels_avx512.h"

namespace vesk {
namespace unicode {
namespace avx512 {

namespace {

// UTF-8 bytes of 16 values in 32-bit lanes, first byte lowest, and per lane a mask of the bytes
// that belong to the character.
struct Encoded {
  __m512i bytes;
  __m512i lens;
};

// Lanes: ascii / two / three hold BMP values (no surrogates), four holds U+10000..U+10FFFF.
inline Encoded EncodeLanes(__m512i v, __mmask16 two, __mmask16 three, __mmask16 four) {
  const __m512i m6 = Set32(0x3F);
  const __m512i c80 = Set32(0x80);
  const __m512i t0 = _mm512_or_si512(_mm512_and_si512(v, m6), c80);                        // last
  const __m512i t1 = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(v, 6), m6), c80);  // -2
  const __m512i w2 = _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(v, 6), Set32(0xC0)),
                                     _mm512_slli_epi32(t0, 8));
  const __m512i w3 =
      _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(v, 12), Set32(0xE0)),
                      _mm512_or_si512(_mm512_slli_epi32(t1, 8), _mm512_slli_epi32(t0, 16)));
  __m512i out = _mm512_mask_mov_epi32(v, two, w2);
  out = _mm512_mask_mov_epi32(out, three, w3);
  __m512i lens = _mm512_mask_mov_epi32(Set32(0xFF), two, Set32(0xFFFF));
  lens = _mm512_mask_mov_epi32(lens, three, Set32(0xFFFFFF));
  if (four != 0) {
    const __m512i t2 = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(v, 12), m6), c80);
    const __m512i w4 =
        _mm512_or_si512(_mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(v, 18), Set32(0xF0)),
                                        _mm512_slli_epi32(t2, 8)),
                        _mm512_or_si512(_mm512_slli_epi32(t1, 16), _mm512_slli_epi32(t0, 24)));
    out = _mm512_mask_mov_epi32(out, four, w4);
    lens = _mm512_mask_mov_epi32(lens, four, Set32(0xFFFFFFFF));
  }
  return {out, lens};
}

// Lane i of the result holds lane i - 1 of x (lane 0 holds lane 31).
alignas(64) constexpr std::uint16_t kPreviousLane[32] = {31, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                         10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

// Surrogate pairs of one half (16 lanes): the high unit's lane takes the first two bytes of the
// four-byte form, the low unit's lane the last two. x and xp hold (high AND 3FF) + 40 of each
// lane and of the lane before it.
inline void AddPairs(Encoded& e, __m512i u, __m512i x, __m512i xp, __mmask16 hm, __mmask16 lm) {
  if ((hm | lm) == 0) return;
  const __m512i wh = _mm512_or_si512(
      _mm512_or_si512(_mm512_srli_epi32(x, 8), Set32(0xF0)),
      _mm512_slli_epi32(
          _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(x, 2), Set32(0x3F)), Set32(0x80)), 8));
  const __m512i wl = _mm512_or_si512(
      _mm512_or_si512(Set32(0x80),
                      _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(xp, Set32(3)), 4),
                                      _mm512_and_si512(_mm512_srli_epi32(u, 6), Set32(0x0F)))),
      _mm512_slli_epi32(_mm512_or_si512(_mm512_and_si512(u, Set32(0x3F)), Set32(0x80)), 8));
  e.bytes = _mm512_mask_mov_epi32(e.bytes, hm, wh);
  e.bytes = _mm512_mask_mov_epi32(e.bytes, lm, wl);
  e.lens = _mm512_mask_mov_epi32(e.lens, static_cast<__mmask16>(hm | lm), Set32(0xFFFF));
}

// Bit i of x as bit 2i + 1 (one pdep where the target has 64-bit ones).
inline std::uint64_t OddBits(std::uint32_t x) {
#if defined(__x86_64__)
  return _pdep_u64(x, 0xAAAAAAAAAAAAAAAAull);
#else
  return _pdep_u32(x & 0xFFFF, 0xAAAAAAAAu) |
         static_cast<std::uint64_t>(_pdep_u32(x >> 16, 0xAAAAAAAAu)) << 32;
#endif
}

// 32 values below 800 in 16-bit lanes as UTF-8: one byte or two per lane (`two`: the lanes from
// 80 on), packed with compress; 32 + Pop32(two) bytes.
inline __m512i PackOneOrTwoByte(__m512i u, std::uint32_t two) {
  // C0 | bits 6..10, then 80 | bits 0..5 (the marks cannot overlap the bits below them).
  const __m512i bits = _mm512_ternarylogic_epi32(_mm512_srli_epi16(u, 6), _mm512_slli_epi16(u, 8),
                                                 Set16(0x3F00), 0xF8);
  const __m512i bytes = _mm512_mask_mov_epi16(u, two, _mm512_or_si512(bits, Set16(0x80C0)));
  // Every unit's first byte, and the second one of the units in `two`.
  const std::uint64_t keep = 0x5555555555555555ull | OddBits(two);
  return _mm512_maskz_compress_epi8(keep, bytes);
}

// Blocks of 32 units below 800, from the one at s (u, with `two` its units from 80 on) on, as
// long as they come and fit: `next(p, u, two)` loads the block at p and tells whether it is one.
// Each block's bytes are stored with one unmasked store once the next block is packed: that
// block gives at least 32 bytes, which cover whatever the store put after the block's own; the
// last block is stored exactly, and so is a block with less than 64 bytes of room. A second
// block of ASCII in a row starts a run of ASCII taken by `ascii` (see TakeRun).
template <class S, class Next, class Ascii>
inline Cursors<S, VeskUTF8> OneOrTwoByteRun(const S* s, const S* se, VeskUTF8* d, VeskUTF8* de,
                                            __m512i u, std::uint32_t two, Next next, Ascii ascii) {
  __m512i pending = _mm512_setzero_si512();
  VeskUTF8* at = nullptr;  // where `pending` goes; null: nothing pending
  for (;;) {
    const int count = 32 + Pop32(two);
    if (de - d < count) break;
    const __m512i packed = PackOneOrTwoByte(u, two);
    if (at != nullptr) _mm512_storeu_si512(at, pending);
    if (de - d >= 64) {
      pending = packed;
      at = d;
    } else {
      _mm512_mask_storeu_epi8(d, LowBits64(count), packed);
      at = nullptr;
    }
    s += 32;
    d += count;
    if (se - s < 32) break;
    const std::uint32_t two_before = two;
    if (!next(s, u, two)) break;
    if ((two_before | two) == 0 && se - s >= 64 && de - d >= 64) {
      if (at != nullptr) _mm512_mask_storeu_epi8(at, LowBits64(d - at), pending);
      at = nullptr;
      const Cursors<S, VeskUTF8> run = TakeRun<64>(s, se, d, de, ascii);
      if (run.s != s) {
        s = run.s;
        d = run.d;
        if (se - s < 32 || !next(s, u, two)) break;
      }
    }
  }
  if (at != nullptr) _mm512_mask_storeu_epi8(at, LowBits64(d - at), pending);
  return {s, d};
}

// UTF-8 of 16 scalar values (no surrogate, nothing above 10FFFF) of any length, one lane each,
// and the mask of the bytes that belong to the characters. A lane holds its bytes at its top: a
// character of n bytes takes the lane's last n bytes, lead first, so the lead (or the ASCII
// value) sits at byte 4 - n and each byte after it carries the next six bits.
inline __m512i EncodeScalars(__m512i v, std::uint64_t& keep) {
  const __mmask16 ge80 = _mm512_cmpge_epu32_mask(v, Set32(0x80));
  const __mmask16 ge800 = _mm512_cmpge_epu32_mask(v, Set32(0x800));
  const __mmask16 ge10000 = _mm512_cmpge_epu32_mask(v, Set32(0x10000));
  // Lead and continuation marks by length; no marks for ASCII.
  __m512i marks = _mm512_maskz_mov_epi32(ge80, Set32(0x80C00000u));
  marks = _mm512_mask_mov_epi32(marks, ge800, Set32(0x8080E000u));
  marks = _mm512_mask_mov_epi32(marks, ge10000, Set32(0x808080F0u));
  // Byte 3: the low six bits (all seven for ASCII); byte 2: bits 6..11; byte 1: bits 12..17;
  // byte 0: bits 18..20. Bytes below a character's lead are not kept.
  const __m512i last = _mm512_slli_epi32(v, 24);
  __m512i bytes = _mm512_mask_and_epi32(last, ge80, last, Set32(0x3F000000u));
  bytes = _mm512_ternarylogic_epi32(bytes, _mm512_slli_epi32(v, 10), Set32(0x003F0000u), 0xF8);
  bytes = _mm512_ternarylogic_epi32(bytes, _mm512_srli_epi32(v, 4), Set32(0x00003F00u), 0xF8);
  bytes = _mm512_ternarylogic_epi32(bytes, _mm512_srli_epi32(v, 18), marks, 0xFE);
  keep = _mm512_test_epi8_mask(marks, marks) | 0x8888888888888888ull;
  return bytes;
}

inline __mmask16 NotScalar(__m512i v) {
  return _mm512_cmplt_epu32_mask(_mm512_sub_epi32(v, Set32(0xD800)), Set32(0x800)) |
         _mm512_cmpgt_epu32_mask(v, Set32(0x10FFFF));
}

// 32 UTF-32 units in a and b as UTF-8 of any length. Returns false (nothing written) when one of
// them is a surrogate or above 10FFFF, or when the output does not fit in `room`.
inline bool StoreAnyLength(__m512i a, __m512i b, VeskUTF8* d, std::ptrdiff_t room, int& count) {
  if ((NotScalar(a) | NotScalar(b)) != 0) return false;
  std::uint64_t ka, kb;
  const __m512i ea = EncodeScalars(a, ka);
  const __m512i eb = EncodeScalars(b, kb);
  const int ca = Pop64(ka), cb = Pop64(kb);
  if (room < ca + cb) return false;
  _mm512_mask_storeu_epi8(d, LowBits64(ca), _mm512_maskz_compress_epi8(ka, ea));
  _mm512_mask_storeu_epi8(d + ca, LowBits64(cb), _mm512_maskz_compress_epi8(kb, eb));
  count = ca + cb;
  return true;
}

// 32 UTF-16 units with no unit from U+0800 on outside surrogate pairs, as UTF-8: one byte or two
// per unit, a pair's high unit giving the first two bytes of its four-byte form and the low unit
// the last two, packed with one compress. The units are whole pairs (hi and lo mark them); only
// the first n units are taken. Returns the number of bytes, or -1 (nothing written) when they
// do not fit in `room`.
inline int StoreTwoBytesPerUnit(__m512i u, std::uint32_t wide, std::uint32_t hi, std::uint32_t lo,
                                int n, VeskUTF8* d, std::ptrdiff_t room) {
  const __m512i m6 = Set16(0x3F);
  const __m512i c80 = Set16(0x80);
  // A value below 800: C0 | bits 6..10, then 80 | bits 0..5.
  const __m512i w2 =
      _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi16(u, 6), Set16(0xC0)),
                      _mm512_slli_epi16(_mm512_ternarylogic_epi32(u, m6, c80, 0xEA), 8));
  // x = (high AND 3FF) + 40 is the code point shifted right by ten.
  const __m512i x = _mm512_add_epi16(_mm512_and_si512(u, Set16(0x3FF)), Set16(0x40));
  const __m512i xp = _mm512_permutexvar_epi16(_mm512_load_si512(kPreviousLane), x);
  // High unit: F0 | bits 18..20, then 80 | bits 12..17.
  const __m512i wh = _mm512_or_si512(
      _mm512_or_si512(_mm512_srli_epi16(x, 8), Set16(0xF0)),
      _mm512_slli_epi16(_mm512_ternarylogic_epi32(_mm512_srli_epi16(x, 2), m6, c80, 0xEA), 8));
  // Low unit: 80 | bits 6..11, then 80 | bits 0..5.
  const __m512i wl = _mm512_ternarylogic_epi32(
      _mm512_ternarylogic_epi32(_mm512_slli_epi16(_mm512_and_si512(xp, Set16(3)), 4),
                                _mm512_srli_epi16(u, 6), Set16(0x0F), 0xF8),
      _mm512_slli_epi16(_mm512_ternarylogic_epi32(u, m6, c80, 0xEA), 8), c80, 0xFE);
  __m512i bytes = _mm512_mask_mov_epi16(u, wide, w2);
  bytes = _mm512_mask_mov_epi16(bytes, hi, wh);
  bytes = _mm512_mask_mov_epi16(bytes, lo, wl);
  const __m512i lens = _mm512_mask_mov_epi16(Set16(0x00FF), wide, Set16(0xFFFF));
  const std::uint64_t keep = _mm512_test_epi8_mask(lens, lens) & LowBits64(2 * n);
  const int count = Pop64(keep);
  if (room < count) return -1;
  _mm512_mask_storeu_epi8(d, LowBits64(count), _mm512_maskz_compress_epi8(keep, bytes));
  return count;
}

// Word i of each half's table takes, in turn, word i of the first vector and word i of the
// second: lane i of a 32-bit result holds the first two bytes of unit i and then its third.
struct InterleaveTables {
  alignas(64) std::uint16_t low[32];
  alignas(64) std::uint16_t high[32];
  constexpr InterleaveTables() : low(), high() {
    for (int i = 0; i < 16; ++i) {
      low[2 * i] = static_cast<std::uint16_t>(i);
      low[2 * i + 1] = static_cast<std::uint16_t>(32 + i);
      high[2 * i] = static_cast<std::uint16_t>(16 + i);
      high[2 * i + 1] = static_cast<std::uint16_t>(48 + i);
    }
  }
};
constexpr InterleaveTables kInterleave{};

// 32 UTF-16 units with no surrogate as UTF-8 of one to three bytes: the first two bytes of each
// unit and its third are computed in 16-bit lanes, interleaved into 32-bit lanes and packed with
// two compresses. wide and three mark the units from U+0080 and from U+0800 on. Returns the
// number of bytes, or -1 (nothing written) when they do not fit in `room`.
inline int StoreUpToThreeBytes(__m512i u, std::uint32_t wide, std::uint32_t three, VeskUTF8* d,
                               std::ptrdiff_t room) {
  const __m512i m6 = Set16(0x3F);
  const __m512i c80 = Set16(0x80);
  const __m512i s6 = _mm512_srli_epi16(u, 6);
  const __m512i last = _mm512_ternarylogic_epi32(u, m6, c80, 0xEA);     // 80 | bits 0..5
  const __m512i middle = _mm512_ternarylogic_epi32(s6, m6, c80, 0xEA);  // 80 | bits 6..11
  const __m512i w2 = _mm512_ternarylogic_epi32(s6, Set16(0xC0), _mm512_slli_epi16(last, 8), 0xFE);
  const __m512i w3 = _mm512_ternarylogic_epi32(_mm512_srli_epi16(u, 12), Set16(0xE0),
                                               _mm512_slli_epi16(middle, 8), 0xFE);
  __m512i first = _mm512_mask_mov_epi16(u, wide, w2);
  first = _mm512_mask_mov_epi16(first, three, w3);
  const __m512i third = _mm512_maskz_mov_epi16(three, last);
  const __m512i b0 = _mm512_permutex2var_epi16(first, _mm512_load_si512(kInterleave.low), third);
  const __m512i b1 = _mm512_permutex2var_epi16(first, _mm512_load_si512(kInterleave.high), third);
  // Every byte after a lead is nonzero; the first byte of a lane is always taken (it may be NUL).
  const std::uint64_t k0 = _mm512_test_epi8_mask(b0, b0) | 0x1111111111111111ull;
  const std::uint64_t k1 = _mm512_test_epi8_mask(b1, b1) | 0x1111111111111111ull;
  const int c0 = Pop64(k0), c1 = Pop64(k1);
  if (room < c0 + c1) return -1;
  _mm512_mask_storeu_epi8(d, LowBits64(c0), _mm512_maskz_compress_epi8(k0, b0));
  _mm512_mask_storeu_epi8(d + c0, LowBits64(c1), _mm512_maskz_compress_epi8(k1, b1));
  return c0 + c1;
}

}  // namespace

void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target, VeskUTF8* de) {
  // 64 ASCII units.
  const auto kAscii32 = [](auto stream, const VeskUTF32* p, VeskUTF8* q) {
    const __m512i a = Load2x256(p), b = Load2x256(p + 16);
    const __m512i c = Load2x256(p + 32), e = Load2x256(p + 48);
    const __m512i any = _mm512_or_si512(_mm512_or_si512(a, b), _mm512_or_si512(c, e));
    if (_mm512_test_epi32_mask(any, Set32(0xFFFFFF80u)) != 0) return false;
    if constexpr (decltype(stream)::value) {
      // After both in-lane packs each 32-bit group holds four bytes of one source
      // quarter: group 4i + j of the result is group 4j + i of the packs.
      const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
      const __m512i bytes = _mm512_packus_epi16(_mm512_packs_epi32(a, b), _mm512_packs_epi32(c, e));
      Put512<true>(q, _mm512_permutexvar_epi32(order, bytes));
    } else {
      __m128i* out = reinterpret_cast<__m128i*>(q);
      _mm_storeu_si128(out + 0, _mm512_cvtepi32_epi8(a));
      _mm_storeu_si128(out + 1, _mm512_cvtepi32_epi8(b));
      _mm_storeu_si128(out + 2, _mm512_cvtepi32_epi8(c));
      _mm_storeu_si128(out + 3, _mm512_cvtepi32_epi8(e));
    }
    return true;
  };
  const VeskUTF32* s = source;
  VeskUTF8* d = target;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    if (avail >= 32) {
      const __m512i a = _mm512_loadu_si512(s);
      const __m512i b = _mm512_loadu_si512(s + 16);
      // 64 ASCII units are looked for only when the first 32 are ASCII.
      if (avail >= 64 && room >= 64 &&
          _mm512_test_epi32_mask(_mm512_or_si512(a, b), Set32(0xFFFFFF80u)) == 0) {
        const auto run = TakeRun<64>(s, se, d, de, kAscii32);
        if (run.s != s) {
          s = run.s;
          d = run.d;
          continue;
        }
      }
      int count32 = 0;
      if (_mm512_test_epi32_mask(_mm512_or_si512(a, b), Set32(0xFFFFF800u)) == 0) {
        const auto next = [](const VeskUTF32* p, __m512i& u, std::uint32_t& two) {
          const __m512i x = _mm512_loadu_si512(p), y = _mm512_loadu_si512(p + 16);
          if (_mm512_test_epi32_mask(_mm512_or_si512(x, y), Set32(0xFFFFF800u)) != 0) return false;
          u = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(x)),
                                 _mm512_cvtepi32_epi16(y), 1);
          two = _mm512_cmpge_epu16_mask(u, Set16(0x80));
          return true;
        };
        __m512i u;
        std::uint32_t two;
        next(s, u, two);
        const auto run = OneOrTwoByteRun(s, se, d, de, u, two, next, kAscii32);
        if (run.s != s) {
          s = run.s;
          d = run.d;
          continue;
        }
      } else if (StoreAnyLength(a, b, d, room, count32)) {
        s += 32;
        d += count32;
        continue;
      }
    }
    const __mmask16 loaded = static_cast<__mmask16>(LowBits32(avail));
    const __m512i v = _mm512_maskz_loadu_epi32(loaded, s);
    const __mmask16 surrogate =
        _mm512_cmplt_epu32_mask(_mm512_sub_epi32(v, Set32(0xD800)), Set32(0x800));
    const __mmask16 above = _mm512_cmpgt_epu32_mask(v, Set32(0x10FFFF));
    // Take the lanes before the first unit that the scalar core must judge.
    const unsigned stop =
        static_cast<unsigned>(surrogate | above | static_cast<__mmask16>(~loaded));
    const int n = stop == 0 ? 16 : __builtin_ctz(stop);
    if (n == 0) break;
    const __mmask16 win = static_cast<__mmask16>(LowBits32(n));
    const __mmask16 two =
        _mm512_mask_cmplt_epu32_mask(win, _mm512_sub_epi32(v, Set32(0x80)), Set32(0x800 - 0x80));
    const __mmask16 three = _mm512_mask_cmplt_epu32_mask(win, _mm512_sub_epi32(v, Set32(0x800)),
                                                         Set32(0x10000 - 0x800));
    const __mmask16 four = _mm512_mask_cmpge_epu32_mask(win, v, Set32(0x10000));
    const Encoded e = EncodeLanes(v, two, three, four);
    const std::uint64_t keep = _mm512_test_epi8_mask(e.lens, e.lens) & LowBits64(4 * n);
    const int count = Pop64(keep);
    if (room < count) break;
    _mm512_mask_storeu_epi8(d, LowBits64(count), _mm512_maskz_compress_epi8(keep, e.bytes));
    s += n;
    d += count;
  }
  source = s;
  target = d;
}

void Utf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF16* s = source;
  VeskUTF8* d = target;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    if (avail >= 32) {
      const __m512i a = _mm512_loadu_si512(s);
      const std::uint32_t wide = _mm512_cmpge_epu16_mask(a, Set16(0x80));
      if (_mm512_cmpge_epu16_mask(a, Set16(0x800)) == 0) {
        // ASCII blocks go the same way (a branch on each would be mispredicted in text with a
        // few letters beyond ASCII); two in a row start a run of ASCII.
        const auto run = OneOrTwoByteRun(
            s, se, d, de, a, wide,
            [](const VeskUTF16* p, __m512i& u, std::uint32_t& two) {
              u = _mm512_loadu_si512(p);
              two = _mm512_cmpge_epu16_mask(u, Set16(0x80));
              return _mm512_cmpge_epu16_mask(u, Set16(0x800)) == 0;
            },
            [](auto stream, const VeskUTF16* p, VeskUTF8* q) {
              const __m512i x = Load2x256(p), y = Load2x256(p + 32);
              if (_mm512_test_epi16_mask(_mm512_or_si512(x, y), Set16(0xFF80)) != 0) return false;
              // packus works per 128-bit lane; the permute puts the eighths back in order.
              const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
              Put512<decltype(stream)::value>(
                  q, _mm512_permutexvar_epi64(order, _mm512_packus_epi16(x, y)));
              return true;
            });
        if (run.s != s) {
          s = run.s;
          d = run.d;
          continue;
        }
      }
      const std::uint32_t surrogates =
          _mm512_cmpeq_epi16_mask(_mm512_and_si512(a, Set16(0xF800)), Set16(0xD800));
      std::uint32_t hi = 0, lo = 0;
      bool whole = surrogates == 0;
      if (!whole) {
        // Only whole pairs; a pair cut by the end of the 32 units is left for the next step.
        const __m512i top6 = _mm512_and_si512(a, Set16(0xFC00));
        hi = _mm512_cmpeq_epi16_mask(top6, Set16(0xD800));
        lo = _mm512_cmpeq_epi16_mask(top6, Set16(0xDC00));
        whole = lo == (hi << 1);
      }
      const int n = 32 - static_cast<int>(hi >> 31);
      if (whole) {
        const std::uint32_t three = _mm512_cmpge_epu16_mask(a, Set16(0x800)) & ~surrogates;
        if (surrogates == 0) {
          const int count = StoreUpToThreeBytes(a, wide, three, d, room);
          if (count >= 0) {
            s += n;
            d += count;
            continue;
          }
        } else if (three == 0) {
          const int count = StoreTwoBytesPerUnit(a, wide, hi, lo, n, d, room);
          if (count >= 0) {
            s += n;
            d += count;
            continue;
          }
        }
        const std::uint32_t two = wide & ~three & ~surrogates;
        const __m512i u0 = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(a));
        const __m512i u1 = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(a, 1));
        Encoded e0 = EncodeLanes(u0, static_cast<__mmask16>(two), static_cast<__mmask16>(three), 0);
        Encoded e1 = EncodeLanes(u1, static_cast<__mmask16>(two >> 16),
                                 static_cast<__mmask16>(three >> 16), 0);
        if (surrogates != 0) {
          const __m512i x = _mm512_add_epi16(_mm512_and_si512(a, Set16(0x3FF)), Set16(0x40));
          const __m512i xp = _mm512_permutexvar_epi16(_mm512_load_si512(kPreviousLane), x);
          AddPairs(e0, u0, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(x)),
                   _mm512_cvtepu16_epi32(_mm512_castsi512_si256(xp)), static_cast<__mmask16>(hi),
                   static_cast<__mmask16>(lo));
          AddPairs(e1, u1, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(x, 1)),
                   _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(xp, 1)),
                   static_cast<__mmask16>(hi >> 16), static_cast<__mmask16>(lo >> 16));
        }
        const std::uint64_t k0 = _mm512_test_epi8_mask(e0.lens, e0.lens);
        const std::uint64_t k1 = _mm512_test_epi8_mask(e1.lens, e1.lens) & LowBits64(4 * (n - 16));
        const int c0 = Pop64(k0), c1 = Pop64(k1);
        if (room >= c0 + c1) {
          _mm512_mask_storeu_epi8(d, LowBits64(c0), _mm512_maskz_compress_epi8(k0, e0.bytes));
          _mm512_mask_storeu_epi8(d + c0, LowBits64(c1), _mm512_maskz_compress_epi8(k1, e1.bytes));
          s += n;
          d += c0 + c1;
          continue;
        }
      }
    }
    const __mmask16 loaded = static_cast<__mmask16>(LowBits32(avail));
    const __m512i u = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(loaded, s));
    const __m512i top6 = _mm512_and_si512(u, Set32(0xFC00));
    const unsigned hi = _mm512_mask_cmpeq_epu32_mask(loaded, top6, Set32(0xD800));
    const unsigned lo = _mm512_mask_cmpeq_epu32_mask(loaded, top6, Set32(0xDC00));
    std::ptrdiff_t n = avail < 16 ? avail : 16;
    if ((hi >> (n - 1)) & 1) --n;  // the pair's second unit is outside the window
    const unsigned win = LowBits32(n);
    const unsigned unpaired = ((lo & ~(hi << 1)) | (hi & ~(lo >> 1))) & win;
    if (unpaired != 0) n = __builtin_ctz(unpaired);
    if (n <= 0) break;
    const __mmask16 w = static_cast<__mmask16>(LowBits32(n));
    const __mmask16 hm = static_cast<__mmask16>(hi & w);
    const __mmask16 lm = static_cast<__mmask16>(lo & w);
    const __mmask16 two =
        _mm512_mask_cmplt_epu32_mask(w, _mm512_sub_epi32(u, Set32(0x80)), Set32(0x800 - 0x80));
    const __mmask16 three =
        static_cast<__mmask16>(_mm512_mask_cmpge_epu32_mask(w, u, Set32(0x800)) & ~hm & ~lm);
    Encoded e = EncodeLanes(u, two, three, 0);
    // A pair: the high unit's lane writes the first two bytes, the low unit's lane the last two.
    const __m512i x = _mm512_add_epi32(_mm512_and_si512(u, Set32(0x3FF)), Set32(0x40));
    const __m512i xp = _mm512_alignr_epi32(x, _mm512_setzero_si512(), 15);
    const __m512i wh = _mm512_or_si512(
        _mm512_or_si512(_mm512_srli_epi32(x, 8), Set32(0xF0)),
        _mm512_slli_epi32(
            _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(x, 2), Set32(0x3F)), Set32(0x80)),
            8));
    const __m512i wl = _mm512_or_si512(
        _mm512_or_si512(Set32(0x80),
                        _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(xp, Set32(3)), 4),
                                        _mm512_and_si512(_mm512_srli_epi32(u, 6), Set32(0x0F)))),
        _mm512_slli_epi32(_mm512_or_si512(_mm512_and_si512(u, Set32(0x3F)), Set32(0x80)), 8));
    __m512i bytes = _mm512_mask_mov_epi32(e.bytes, hm, wh);
    bytes = _mm512_mask_mov_epi32(bytes, lm, wl);
    const __m512i lens =
        _mm512_mask_mov_epi32(e.lens, static_cast<__mmask16>(hm | lm), Set32(0xFFFF));
    const std::uint64_t keep = _mm512_test_epi8_mask(lens, lens) & LowBits64(4 * n);
    const int count = Pop64(keep);
    if (room < count) break;
    _mm512_mask_storeu_epi8(d, LowBits64(count), _mm512_maskz_compress_epi8(keep, bytes));
    s += n;
    d += count;
  }
  source = s;
  target = d;
}

}  // namespace avx512
}  // namespace unicode
}  // namespace vesk
