// AVX-512 kernels (BW, VL, VBMI2, with BMI2). Each step takes a window of up to 32 (UTF-8 to
// UTF-16) or 16 source positions, classifies every unit with mask compares, checks the window
// as a whole (every lead byte announces exactly the continuation bytes that follow it, no
// overlong form, no encoded surrogate, nothing above U+10FFFF; surrogates only as whole pairs),
// computes every character's output in its own lane and packs the lanes with compress. Loads
// and stores are masked to the units before the source end and to the units actually produced,
// so nothing is read at or past the source end and nothing is written after the returned target
// cursor. A window that holds anything else, or whose output would not fit, is left whole to
// the scalar core (for UTF-32 sources the window is cut before the first such unit).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace {

inline std::uint64_t LowBits64(std::ptrdiff_t n) {
  return n <= 0 ? 0 : n >= 64 ? ~0ull : (1ull << n) - 1;
}
inline std::uint32_t LowBits32(std::ptrdiff_t n) {
  return n <= 0 ? 0 : n >= 32 ? ~0u : (1u << n) - 1;
}
inline int Pop64(std::uint64_t x) { return __builtin_popcountll(x); }
inline int Pop32(std::uint32_t x) { return __builtin_popcount(x); }

inline __m512i Set16(int v) { return _mm512_set1_epi16(static_cast<short>(v)); }
inline __m512i Set32(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }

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

// Checks the leads of window positions [0, n) and finds how many bytes their characters take.
// Returns that count, or 0 when the window is not made of whole valid characters. `b1` holds
// the bytes one position further on (for the second-byte range rules).
inline std::ptrdiff_t CheckUtf8Window(const Utf8Classes& c, std::uint64_t win, __m256i b0,
                                      __m256i b1, std::ptrdiff_t n) {
  const std::uint64_t lead = ~c.cont & win;
  if ((lead & ~(c.is1 | c.is2 | c.is3 | c.is4)) != 0) return 0;
  const std::uint64_t l2 = c.is2 & lead, l3 = c.is3 & lead, l4 = c.is4 & lead;
  const std::uint64_t expect = ((l2 | l3 | l4) << 1) | ((l3 | l4) << 2) | (l4 << 3);
  // Continuations exactly where announced up to position n, and every announced one present.
  if (((c.cont ^ expect) & LowBits64(n + 1)) != 0 || (expect & ~c.cont) != 0) return 0;
  const __mmask32 m = static_cast<__mmask32>(lead);
  const __mmask32 e0 =
      _mm256_mask_cmpeq_epu8_mask(m, b0, _mm256_set1_epi8(static_cast<char>(0xE0)));
  const __mmask32 ed =
      _mm256_mask_cmpeq_epu8_mask(m, b0, _mm256_set1_epi8(static_cast<char>(0xED)));
  const __mmask32 f0 =
      _mm256_mask_cmpeq_epu8_mask(m, b0, _mm256_set1_epi8(static_cast<char>(0xF0)));
  const __mmask32 f4 =
      _mm256_mask_cmpeq_epu8_mask(m, b0, _mm256_set1_epi8(static_cast<char>(0xF4)));
  const __mmask32 bad =
      _mm256_mask_cmplt_epu8_mask(e0, b1, _mm256_set1_epi8(static_cast<char>(0xA0))) |
      _mm256_mask_cmpgt_epu8_mask(ed, b1, _mm256_set1_epi8(static_cast<char>(0x9F))) |
      _mm256_mask_cmplt_epu8_mask(f0, b1, _mm256_set1_epi8(static_cast<char>(0x90))) |
      _mm256_mask_cmpgt_epu8_mask(f4, b1, _mm256_set1_epi8(static_cast<char>(0x8F)));
  if (bad != 0) return 0;
  return n + Pop64((expect >> n) & 7);
}

inline __m256i LoadBytes32(const VeskUTF8* p, std::ptrdiff_t avail) {
  return _mm256_maskz_loadu_epi8(LowBits32(avail), p);
}

void Utf8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF8* s = source;
  VeskUTF16* d = target;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    if (avail >= 64 && room >= 64) {
      const __m512i v = _mm512_loadu_si512(s);
      if (_mm512_movepi8_mask(v) == 0) {
        _mm512_storeu_si512(d, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(v)));
        _mm512_storeu_si512(d + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1)));
        s += 64;
        d += 64;
        continue;
      }
    }
    const std::uint64_t loaded = LowBits64(avail);
    const __m512i v = _mm512_maskz_loadu_epi8(loaded, s);
    const Utf8Classes c = Classify(v, loaded);
    std::ptrdiff_t n = avail < 32 ? avail : 32;
    // A four-byte character needs its second lane inside the window.
    if ((c.is4 >> (n - 1)) & 1) --n;
    if (n <= 0) break;
    const std::uint64_t win = LowBits64(n);
    const __m256i b0 = _mm512_castsi512_si256(v);
    const __m256i b1 = LoadBytes32(s + 1, avail - 1);
    const __m256i b2 = LoadBytes32(s + 2, avail - 2);
    const std::ptrdiff_t used = CheckUtf8Window(c, win, b0, b1, n);
    if (used == 0) break;
    const std::uint32_t lead = static_cast<std::uint32_t>(~c.cont & win);
    const std::uint32_t l2 = static_cast<std::uint32_t>(c.is2) & lead;
    const std::uint32_t l3 = static_cast<std::uint32_t>(c.is3) & lead;
    const std::uint32_t l4 = static_cast<std::uint32_t>(c.is4) & lead;
    const std::uint32_t keep = lead | (l4 << 1);
    const int count = Pop32(keep);
    if (room < count) break;
    const __m512i w0 = _mm512_cvtepu8_epi16(b0);
    const __m512i w1 = _mm512_and_si512(_mm512_cvtepu8_epi16(b1), Set16(0x3F));
    const __m512i w2 = _mm512_and_si512(_mm512_cvtepu8_epi16(b2), Set16(0x3F));
    const __m512i v2 = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(w0, Set16(0x1F)), 6), w1);
    const __m512i v3 =
        _mm512_or_si512(_mm512_slli_epi16(w0, 12), _mm512_or_si512(_mm512_slli_epi16(w1, 6), w2));
    // High surrogate from the lead's lane, low surrogate in the next lane (the second byte's).
    const __m512i top =
        _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(w0, Set16(0x07)), 8),
                        _mm512_or_si512(_mm512_slli_epi16(w1, 2), _mm512_srli_epi16(w2, 4)));
    const __m512i hi4 = _mm512_add_epi16(top, Set16(0xD7C0));
    const __m512i lo4 = _mm512_or_si512(
        Set16(0xDC00),
        _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(w1, Set16(0x0F)), 6), w2));
    __m512i out = w0;
    out = _mm512_mask_mov_epi16(out, l2, v2);
    out = _mm512_mask_mov_epi16(out, l3, v3);
    out = _mm512_mask_mov_epi16(out, l4, hi4);
    out = _mm512_mask_mov_epi16(out, l4 << 1, lo4);
    _mm512_mask_storeu_epi16(d, LowBits32(count), _mm512_maskz_compress_epi16(keep, out));
    s += used;
    d += count;
  }
  source = s;
  target = d;
}

void Utf8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF8* s = source;
  VeskUTF32* d = target;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    if (avail >= 64 && room >= 64) {
      const __m512i v = _mm512_loadu_si512(s);
      if (_mm512_movepi8_mask(v) == 0) {
        _mm512_storeu_si512(d, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(v)));
        _mm512_storeu_si512(d + 16, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(v, 1)));
        _mm512_storeu_si512(d + 32, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(v, 2)));
        _mm512_storeu_si512(d + 48, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(v, 3)));
        s += 64;
        d += 64;
        continue;
      }
    }
    const std::uint64_t loaded = LowBits64(avail);
    const __m512i v = _mm512_maskz_loadu_epi8(loaded, s);
    const Utf8Classes c = Classify(v, loaded);
    const std::ptrdiff_t n = avail < 16 ? avail : 16;
    const std::uint64_t win = LowBits64(n);
    const __m256i b0 = _mm512_castsi512_si256(v);
    const __m256i b1 = LoadBytes32(s + 1, avail - 1);
    const std::ptrdiff_t used = CheckUtf8Window(c, win, b0, b1, n);
    if (used == 0) break;
    const std::uint32_t lead = static_cast<std::uint32_t>(~c.cont & win);
    const int count = Pop32(lead);
    if (room < count) break;
    const __mmask16 l2 = static_cast<__mmask16>(c.is2 & lead);
    const __mmask16 l3 = static_cast<__mmask16>(c.is3 & lead);
    const __mmask16 l4 = static_cast<__mmask16>(c.is4 & lead);
    const __m512i mask6 = Set32(0x3F);
    const __m512i w0 = _mm512_cvtepu8_epi32(_mm256_castsi256_si128(b0));
    const __m512i w1 = _mm512_and_si512(_mm512_cvtepu8_epi32(_mm256_castsi256_si128(b1)), mask6);
    const __m512i w2 = _mm512_and_si512(_mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(
                                            static_cast<__mmask16>(LowBits32(avail - 2)), s + 2)),
                                        mask6);
    const __m512i w3 = _mm512_and_si512(_mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(
                                            static_cast<__mmask16>(LowBits32(avail - 3)), s + 3)),
                                        mask6);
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
    _mm512_mask_storeu_epi32(d, static_cast<__mmask16>(LowBits32(count)),
                             _mm512_maskz_compress_epi32(static_cast<__mmask16>(lead), out));
    s += used;
    d += count;
  }
  source = s;
  target = d;
}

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
  const __m512i t0 = _mm512_or_si512(_mm512_and_si512(v, m6), c80);                         // last
  const __m512i t1 = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(v, 6), m6), c80);   // -2
  const __m512i t2 = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(v, 12), m6), c80);  // -3
  const __m512i w2 = _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(v, 6), Set32(0xC0)),
                                     _mm512_slli_epi32(t0, 8));
  const __m512i w3 =
      _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(v, 12), Set32(0xE0)),
                      _mm512_or_si512(_mm512_slli_epi32(t1, 8), _mm512_slli_epi32(t0, 16)));
  const __m512i w4 =
      _mm512_or_si512(_mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(v, 18), Set32(0xF0)),
                                      _mm512_slli_epi32(t2, 8)),
                      _mm512_or_si512(_mm512_slli_epi32(t1, 16), _mm512_slli_epi32(t0, 24)));
  __m512i out = v;
  out = _mm512_mask_mov_epi32(out, two, w2);
  out = _mm512_mask_mov_epi32(out, three, w3);
  out = _mm512_mask_mov_epi32(out, four, w4);
  __m512i lens = Set32(0xFF);
  lens = _mm512_mask_mov_epi32(lens, two, Set32(0xFFFF));
  lens = _mm512_mask_mov_epi32(lens, three, Set32(0xFFFFFF));
  lens = _mm512_mask_mov_epi32(lens, four, Set32(0xFFFFFFFF));
  return {out, lens};
}

void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF32* s = source;
  VeskUTF8* d = target;
  for (;;) {
    const std::ptrdiff_t avail = se - s;
    const std::ptrdiff_t room = de - d;
    if (avail <= 0 || room <= 0) break;
    const __mmask16 loaded = static_cast<__mmask16>(LowBits32(avail));
    const __m512i v = _mm512_maskz_loadu_epi32(loaded, s);
    const __mmask16 ascii = _mm512_mask_cmplt_epu32_mask(loaded, v, Set32(0x80));
    if (ascii == 0xFFFF && room >= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm512_cvtepi32_epi8(v));
      s += 16;
      d += 16;
      continue;
    }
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
    if (avail >= 32 && room >= 32) {
      const __m512i a = _mm512_loadu_si512(s);
      if (_mm512_cmpge_epu16_mask(a, Set16(0x80)) == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm512_cvtepi16_epi8(a));
        s += 32;
        d += 32;
        continue;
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

constexpr Kernels kAvx512 = {Utf8To16, Utf8To32, Utf16To8, Utf16To32, Utf32To8, Utf32To16};

}  // namespace

const Kernels* Avx512Kernels() { return &kAvx512; }

}  // namespace unicode
}  // namespace vesk
