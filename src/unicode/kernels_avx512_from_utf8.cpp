// AVX-512 kernels from UTF-8 to UTF-16 or UTF-32: runs of ASCII; 64-byte blocks checked whole
// with nibble tables and decoded in the table steps of the AVX2 level
// (kernels_x86_utf8_blocks.h); near the ends, in blocks with a fault and in blocks of many steps,
// windows of 61 lead positions checked whole and decoded with compress (see kernels_avx512.h).
#include "unicode/kernels_avx512.h"
#include "unicode/kernels_x86_utf8_blocks.h"

namespace vesk {
namespace unicode {
namespace avx512 {

namespace {

// Byte masks of one UTF-8 window: continuation bytes, and lead bytes by announced length.
struct Utf8Classes {
  std::uint64_t cont, is1, is2, is3, is4;
};

inline Utf8Classes Classify(__m512i v, std::uint64_t loaded) {
  Utf8Classes c;
  const __m512i b = v;
  c.cont = _mm512_cmplt_epi8_mask(b, _mm512_set1_epi8(-64)) & loaded;
  c.is1 = ~_mm512_movepi8_mask(b) & loaded;
  c.is2 = _mm512_cmple_epu8_mask(_mm512_sub_epi8(b, _mm512_set1_epi8(static_cast<char>(0xC2))),
                                 _mm512_set1_epi8(0xDF - 0xC2));
  c.is3 = _mm512_cmple_epu8_mask(_mm512_sub_epi8(b, _mm512_set1_epi8(static_cast<char>(0xE0))),
                                 _mm512_set1_epi8(0x0F));
  c.is4 = _mm512_cmple_epu8_mask(_mm512_sub_epi8(b, _mm512_set1_epi8(static_cast<char>(0xF0))),
                                 _mm512_set1_epi8(0x04));
  return c;
}

// Bounds of the second byte by the low six bits of a three- or four-byte lead (E0..F4 are
// entries 20..34).
struct SecondByteBounds {
  alignas(64) unsigned char low[64];
  alignas(64) unsigned char high[64];
  constexpr SecondByteBounds() : low(), high() {
    for (int i = 0; i < 64; ++i) {
      low[i] = 0x80;
      high[i] = 0xBF;
    }
    low[0x20] = 0xA0;   // E0
    high[0x2D] = 0x9F;  // ED
    low[0x30] = 0x90;   // F0
    high[0x34] = 0x8F;  // F4
  }
};
constexpr SecondByteBounds kSecondBounds{};
constexpr const unsigned char* kSecondLow = kSecondBounds.low;
constexpr const unsigned char* kSecondHigh = kSecondBounds.high;

// One window of UTF-8 bytes at s: up to kWindow8 lead positions, with the bytes one, two and
// three positions further on (masked loads: nothing at or past the source end is read).
constexpr std::ptrdiff_t kWindow8 = 61;  // a character starting in it ends by position 63

struct Utf8Window {
  __m512i b0, b1, b2, b3;
  std::uint64_t lead, l2, l3, l4;  // lead positions in the window, by length
  std::ptrdiff_t used;             // bytes that the window's characters take; 0: refused
};

inline __m512i LoadBytes64(const VeskUTF8* p, std::ptrdiff_t avail, bool whole) {
  // The plain load keeps the address the only input of a whole window's loads.
  return whole ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi8(LowBits64(avail), p);
}

// Checks that positions [0, n) start whole, valid characters of one to four bytes, and finds
// how many bytes they take. The advance depends only on the continuation mask; the checks only
// decide whether the window is refused. Whole: at least 67 bytes are available, so the window
// and the three bytes after it are loaded without masks and n is kWindow8.
template <bool Whole>
inline void ReadUtf8WindowOf(const VeskUTF8* s, std::ptrdiff_t avail, Utf8Window& w) {
  w.b0 = LoadBytes64(s, avail, Whole);
  w.b1 = LoadBytes64(s + 1, avail - 1, Whole);
  w.b2 = LoadBytes64(s + 2, avail - 2, Whole);
  const std::uint64_t loaded = Whole ? ~0ull : LowBits64(avail);
  const Utf8Classes c = Classify(w.b0, loaded);
  const std::ptrdiff_t n = Whole || avail >= kWindow8 ? kWindow8 : avail;
  w.used = 0;
  const std::uint64_t win = LowBits64(n);
  const std::uint64_t lead = ~c.cont & win;
  // Continuation bytes right after n. A whole window counts them from the three bytes loaded
  // as one word: the next window's address then waits for a scalar load, not for the vector
  // compare and the mask transfer.
  std::ptrdiff_t spill;
  if (Whole) {
    std::uint32_t x;
    std::memcpy(&x, s + kWindow8, sizeof x);
    const std::uint32_t not_cont = ~(x & ~(x << 1)) & 0x80808080u;  // bit 7: not 10xxxxxx
    spill = __builtin_ctz(not_cont | 0x80000000u) >> 3;
  } else {
    spill = __builtin_ctzll(~(c.cont >> n));
  }
  w.lead = lead;
  w.l2 = c.is2 & lead;
  w.l3 = c.is3 & lead;
  w.l4 = c.is4 & lead;
  const std::uint64_t expect = ((w.l2 | w.l3 | w.l4) << 1) | ((w.l3 | w.l4) << 2) | (w.l4 << 3);
  const std::uint64_t bad_lead = lead & ~(c.is1 | c.is2 | c.is3 | c.is4);
  // Continuations exactly where announced, including those past the window.
  const std::uint64_t mismatch = (c.cont ^ expect) & LowBits64(n + spill + 1);
  if ((bad_lead | mismatch) != 0) return;
  // Every continuation past the window must be announced (none cut off by the source end).
  if (spill != Pop64((expect >> n) & 7)) return;
  // Second-byte ranges of the three- and four-byte leads, looked up by the lead's low six bits:
  // E0 needs A0..BF, ED 80..9F, F0 90..BF, F4 80..8F, every other lead 80..BF.
  const std::uint64_t wide_lead = w.l3 | w.l4;
  if (wide_lead != 0) {
    const __m512i lower = _mm512_permutexvar_epi8(w.b0, _mm512_load_si512(kSecondLow));
    const __m512i upper = _mm512_permutexvar_epi8(w.b0, _mm512_load_si512(kSecondHigh));
    const std::uint64_t bad_second = _mm512_mask_cmplt_epu8_mask(wide_lead, w.b1, lower) |
                                     _mm512_mask_cmpgt_epu8_mask(wide_lead, w.b1, upper);
    if (bad_second != 0) return;
  }
  w.used = n + spill;
}

inline void ReadUtf8Window(const VeskUTF8* s, std::ptrdiff_t avail, Utf8Window& w) {
  if (avail >= 67) {
    ReadUtf8WindowOf<true>(s, avail, w);
  } else {
    ReadUtf8WindowOf<false>(s, avail, w);
  }
}

// UTF-16 values of 32 positions (one lane per byte position, from the bytes at each position
// and the two after it): the code unit of a one- to three-byte character at its lead, the high
// surrogate at a four-byte lead and the low surrogate at the position after it.
inline __m512i Utf16Lanes(__m256i b0, __m256i b1, __m256i b2, std::uint32_t l2, std::uint32_t l3,
                          std::uint32_t l4, std::uint32_t after4) {
  const __m512i w0 = _mm512_cvtepu8_epi16(b0);
  const __m512i w1 = _mm512_and_si512(_mm512_cvtepu8_epi16(b1), Set16(0x3F));
  const __m512i w2 = _mm512_and_si512(_mm512_cvtepu8_epi16(b2), Set16(0x3F));
  const __m512i v2 = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(w0, Set16(0x1F)), 6), w1);
  const __m512i v3 =
      _mm512_or_si512(_mm512_slli_epi16(w0, 12), _mm512_or_si512(_mm512_slli_epi16(w1, 6), w2));
  __m512i out = _mm512_mask_mov_epi16(w0, l2, v2);
  out = _mm512_mask_mov_epi16(out, l3, v3);
  // Four-byte characters are rarer; their lanes are computed only when there are some.
  if ((l4 | after4) != 0) {
    const __m512i top =
        _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(w0, Set16(0x07)), 8),
                        _mm512_or_si512(_mm512_slli_epi16(w1, 2), _mm512_srli_epi16(w2, 4)));
    const __m512i hi4 = _mm512_add_epi16(top, Set16(0xD7C0));
    const __m512i lo4 = _mm512_or_si512(
        Set16(0xDC00),
        _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(w1, Set16(0x0F)), 6), w2));
    out = _mm512_mask_mov_epi16(out, l4, hi4);
    out = _mm512_mask_mov_epi16(out, after4, lo4);
  }
  return out;
}

// The plan of the 64-byte block v, which starts a character (x86::PlanBlock at one width).
inline x86::Utf8Plan PlanBlock64(__m512i v) {
  const std::uint64_t cont = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(-64));
  const std::uint64_t ends = ~cont >> 1;
  if (_mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xF0))) != 0) {
    return x86::PlanOfKind(ends, 2);
  }
  if (_mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xE0))) == 0) {
    return x86::PlanOfKind(ends, 0);
  }
  return x86::PlanOfKind(ends, 1);
}

// Whether the 64-byte block v is well formed up to characters cut at its end.
inline bool WellFormed64(__m512i v) {
  const __m512i faults = x86::Utf8Faults(v, _mm512_setzero_si512());
  return _mm512_test_epi8_mask(faults, faults) == 0;
}

// Blocks of at most this many table steps go in the steps, as at the AVX2 level; the others go
// in windows.
template <class D>
constexpr int kBlockSteps = sizeof(D) == 2 ? 6 : 64;

}  // namespace

void Utf8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF8* s = source;
  VeskUTF16* d = target;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    // The tests are made here first, so that a window that follows reuses the load.
    if (avail >= 80 && room >= 64) {
      // A block reads up to byte 78 and gives at most 63 units.
      const __m512i v = _mm512_loadu_si512(s);
      if (_mm512_movepi8_mask(v) != 0) {
        const x86::Utf8Plan plan = PlanBlock64(v);
        if (Pop64(plan.stops) <= kBlockSteps<VeskUTF16> && WellFormed64(v)) {
          s += x86::Utf8Block(s, plan, d);
          continue;
        }
      }
    }
    if (avail >= 64 && room >= 64 && _mm512_movepi8_mask(_mm512_loadu_si512(s)) == 0) {
      const auto run = TakeRun<64>(s, se, d, de, [](auto stream, const VeskUTF8* p, VeskUTF16* q) {
        const __m512i v = _mm512_loadu_si512(p);
        if (_mm512_movepi8_mask(v) != 0) return false;
        Put512<decltype(stream)::value>(q, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(v)));
        Put512<decltype(stream)::value>(q + 32,
                                        _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1)));
        return true;
      });
      s = run.s;
      d = run.d;
      continue;
    }
    Utf8Window w;
    ReadUtf8Window(s, avail, w);
    if (w.used == 0) break;
    const std::uint64_t keep = w.lead | (w.l4 << 1);
    const std::uint32_t k0 = static_cast<std::uint32_t>(keep);
    const std::uint32_t k1 = static_cast<std::uint32_t>(keep >> 32);
    const int c0 = Pop32(k0), c1 = Pop32(k1);
    if (room < c0 + c1) break;
    const __m512i out0 = Utf16Lanes(
        _mm512_castsi512_si256(w.b0), _mm512_castsi512_si256(w.b1), _mm512_castsi512_si256(w.b2),
        static_cast<std::uint32_t>(w.l2), static_cast<std::uint32_t>(w.l3),
        static_cast<std::uint32_t>(w.l4), k0 & ~static_cast<std::uint32_t>(w.lead));
    const __m512i out1 =
        Utf16Lanes(_mm512_extracti64x4_epi64(w.b0, 1), _mm512_extracti64x4_epi64(w.b1, 1),
                   _mm512_extracti64x4_epi64(w.b2, 1), static_cast<std::uint32_t>(w.l2 >> 32),
                   static_cast<std::uint32_t>(w.l3 >> 32), static_cast<std::uint32_t>(w.l4 >> 32),
                   k1 & ~static_cast<std::uint32_t>(w.lead >> 32));
    // When the window gives at least 32 units, the second store covers whatever the first one
    // stores after its c0 units, so the first one may store all 32 lanes.
    const __m512i p0 = _mm512_maskz_compress_epi16(k0, out0);
    if (c0 + c1 >= 32) {
      _mm512_storeu_si512(d, p0);
    } else {
      _mm512_mask_storeu_epi16(d, LowBits32(c0), p0);
    }
    _mm512_mask_storeu_epi16(d + c0, LowBits32(c1), _mm512_maskz_compress_epi16(k1, out1));
    s += w.used;
    d += c0 + c1;
  }
  source = s;
  target = d;
}

namespace {

// Code points of 16 positions (one lane per byte position) from the bytes there and after.
inline __m512i Utf32Lanes(__m128i b0, __m128i b1, __m128i b2, __m128i b3, __mmask16 l2,
                          __mmask16 l3, __mmask16 l4) {
  const __m512i m6 = Set32(0x3F);
  const __m512i w0 = _mm512_cvtepu8_epi32(b0);
  const __m512i w1 = _mm512_and_si512(_mm512_cvtepu8_epi32(b1), m6);
  const __m512i w2 = _mm512_and_si512(_mm512_cvtepu8_epi32(b2), m6);
  const __m512i w3 = _mm512_and_si512(_mm512_cvtepu8_epi32(b3), m6);
  const __m512i v2 = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(w0, Set32(0x1F)), 6), w1);
  const __m512i v3 = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(w0, Set32(0x0F)), 12),
                                     _mm512_or_si512(_mm512_slli_epi32(w1, 6), w2));
  const __m512i v4 =
      _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(w0, Set32(0x07)), 18),
                                      _mm512_slli_epi32(w1, 12)),
                      _mm512_or_si512(_mm512_slli_epi32(w2, 6), w3));
  __m512i out = w0;
  out = _mm512_mask_mov_epi32(out, l2, v2);
  out = _mm512_mask_mov_epi32(out, l3, v3);
  out = _mm512_mask_mov_epi32(out, l4, v4);
  return out;
}

}  // namespace

void Utf8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF8* s = source;
  VeskUTF32* d = target;
  PackedOut<VeskUTF32> out;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    // The tests are made here first, so that a window that follows reuses the load.
    if (avail >= 80 && room >= 64) {
      const __m512i v = _mm512_loadu_si512(s);
      if (_mm512_movepi8_mask(v) != 0) {
        const x86::Utf8Plan plan = PlanBlock64(v);
        const int steps = Pop64(plan.stops);
        if (steps <= kBlockSteps<VeskUTF32> && WellFormed64(v)) {
          // Every step gives six, four or three characters, as the kind says.
          constexpr int kPerStep[3] = {6, 4, 3};
          out.Precede(steps * kPerStep[plan.kind], de);
          s += x86::Utf8Block(s, plan, d);
          continue;
        }
      }
    }
    if (avail >= 64 && room >= 64 && _mm512_movepi8_mask(_mm512_loadu_si512(s)) == 0) {
      out.Flush();
      const auto run = TakeRun<64>(s, se, d, de, [](auto stream, const VeskUTF8* p, VeskUTF32* q) {
        const __m512i v = _mm512_loadu_si512(p);
        if (_mm512_movepi8_mask(v) != 0) return false;
        constexpr bool kStream = decltype(stream)::value;
        Put512<kStream>(q, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(v)));
        Put512<kStream>(q + 16, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(v, 1)));
        Put512<kStream>(q + 32, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(v, 2)));
        Put512<kStream>(q + 48, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(v, 3)));
        return true;
      });
      s = run.s;
      d = run.d;
      continue;
    }
    Utf8Window w;
    ReadUtf8Window(s, avail, w);
    if (w.used == 0) break;
    const int total = Pop64(w.lead);
    if (room < total) break;
    if (w.l4 == 0) {
      // No four-byte character: decode in 16-bit lanes, pack, then widen.
      const std::uint32_t k0 = static_cast<std::uint32_t>(w.lead);
      const std::uint32_t k1 = static_cast<std::uint32_t>(w.lead >> 32);
      const __m512i x0 = _mm512_maskz_compress_epi16(
          k0, Utf16Lanes(_mm512_castsi512_si256(w.b0), _mm512_castsi512_si256(w.b1),
                         _mm512_castsi512_si256(w.b2), static_cast<std::uint32_t>(w.l2),
                         static_cast<std::uint32_t>(w.l3), 0, 0));
      const __m512i x1 = _mm512_maskz_compress_epi16(
          k1, Utf16Lanes(_mm512_extracti64x4_epi64(w.b0, 1), _mm512_extracti64x4_epi64(w.b1, 1),
                         _mm512_extracti64x4_epi64(w.b2, 1), static_cast<std::uint32_t>(w.l2 >> 32),
                         static_cast<std::uint32_t>(w.l3 >> 32), 0, 0));
      // Groups of 16 units of each half, widened.
      const int c0 = Pop32(k0), c1 = Pop32(k1);
      out.Put(d, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(x0)), c0 < 16 ? c0 : 16, de);
      if (c0 > 16)
        out.Put(d + 16, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(x0, 1)), c0 - 16, de);
      out.Put(d + c0, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(x1)), c1 < 16 ? c1 : 16, de);
      if (c1 > 16) {
        out.Put(d + c0 + 16, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(x1, 1)), c1 - 16, de);
      }
      s += w.used;
      d += total;
      continue;
    }
    // Four-byte characters: pack the lead bytes and the three bytes after each lead first, so
    // that only as many 16-character groups are decoded as there are characters.
    w.b3 = LoadBytes64(s + 3, avail - 3, avail >= 67);
    const __m512i p0 = _mm512_maskz_compress_epi8(w.lead, w.b0);
    const __m512i p1 = _mm512_maskz_compress_epi8(w.lead, w.b1);
    const __m512i p2 = _mm512_maskz_compress_epi8(w.lead, w.b2);
    const __m512i p3 = _mm512_maskz_compress_epi8(w.lead, w.b3);
    // Every packed lead is valid, so its length follows from its top bits alone; the decoder
    // applies the masks in this order, a longer form overriding a shorter one.
    const std::uint64_t m2 = _mm512_cmpge_epu8_mask(p0, _mm512_set1_epi8(static_cast<char>(0xC0)));
    const std::uint64_t m3 = _mm512_cmpge_epu8_mask(p0, _mm512_set1_epi8(static_cast<char>(0xE0)));
    const std::uint64_t m4 = _mm512_cmpge_epu8_mask(p0, _mm512_set1_epi8(static_cast<char>(0xF0)));
    out.Put(d,
            Utf32Lanes(_mm512_castsi512_si128(p0), _mm512_castsi512_si128(p1),
                       _mm512_castsi512_si128(p2), _mm512_castsi512_si128(p3),
                       static_cast<__mmask16>(m2), static_cast<__mmask16>(m3),
                       static_cast<__mmask16>(m4)),
            total < 16 ? total : 16, de);
    if (total > 16) {
      out.Put(d + 16,
              Utf32Lanes(_mm512_extracti32x4_epi32(p0, 1), _mm512_extracti32x4_epi32(p1, 1),
                         _mm512_extracti32x4_epi32(p2, 1), _mm512_extracti32x4_epi32(p3, 1),
                         static_cast<__mmask16>(m2 >> 16), static_cast<__mmask16>(m3 >> 16),
                         static_cast<__mmask16>(m4 >> 16)),
              total < 32 ? total - 16 : 16, de);
    }
    if (total > 32) {
      out.Put(d + 32,
              Utf32Lanes(_mm512_extracti32x4_epi32(p0, 2), _mm512_extracti32x4_epi32(p1, 2),
                         _mm512_extracti32x4_epi32(p2, 2), _mm512_extracti32x4_epi32(p3, 2),
                         static_cast<__mmask16>(m2 >> 32), static_cast<__mmask16>(m3 >> 32),
                         static_cast<__mmask16>(m4 >> 32)),
              total < 48 ? total - 32 : 16, de);
    }
    if (total > 48) {
      out.Put(d + 48,
              Utf32Lanes(_mm512_extracti32x4_epi32(p0, 3), _mm512_extracti32x4_epi32(p1, 3),
                         _mm512_extracti32x4_epi32(p2, 3), _mm512_extracti32x4_epi32(p3, 3),
                         static_cast<__mmask16>(m2 >> 48), static_cast<__mmask16>(m3 >> 48),
                         static_cast<__mmask16>(m4 >> 48)),
              total - 48, de);
    }
    s += w.used;
    d += total;
  }
  out.Flush();
  source = s;
  target = d;
}

}  // namespace avx512
}  // namespace unicode
}  // namespace vesk
