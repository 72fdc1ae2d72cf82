// AVX2 kernels. Each loads only whole vectors before the source end, stores only before the
// target end, and takes a block only when it converts completely; the first block it cannot
// take is left to the scalar core, and nothing stays written past the returned cursor.
//
// - Runs of ASCII (and of UTF-16 without surrogates, of UTF-32 below 10000) are widened or
//   narrowed 32 or 64 bytes per round; runs into an output of several MiB use streaming stores.
// - UTF-8 is decoded in 64-byte blocks, each checked whole for ill-formed sequences with
//   nibble tables and then decoded in table steps of up to 12 bytes (kernels_x86_utf8_blocks.h,
//   shared with the AVX-512 decoders); near the ends and in blocks with a fault, in 32-byte
//   windows of characters of any length (Utf8Window).
// - UTF-16 and UTF-32 are encoded as UTF-8 in blocks of sixteen units, each unit's bytes built
//   in a 32-bit lane and packed four lanes per byte shuffle; units below 800 and blocks of
//   three-byte characters have shorter paths.
// - Between UTF-16 and UTF-32, surrogate pairs are joined or split in their lanes and packed,
//   sixteen units per step at a fixed advance.
// Variable-length output goes through PackedWriter, which keeps the last step pending, or
// StraightWriter, which stores each step at once and puts back what its last store ran past.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "unicode/convert_internal.h"
#include "unicode/kernels_x86.h"
#include "unicode/kernels_x86_utf8_blocks.h"

namespace vesk {
namespace unicode {
namespace {

using x86::kPairKeep;
using x86::Load128;
using x86::Load256;
using x86::LoadPair;
using x86::Mask;
using x86::PlanBlock;
using x86::Store256;
using x86::StoreGroup;
using x86::Utf8Block;
using x86::Utf8Faults;
using x86::Utf8Plan;

// Byte shuffles that pack four 32-bit lanes of UTF-8 bytes, stored last byte first (byte 0 of a
// lane is the character's last byte, byte 2 its first of three), into the characters' bytes in
// order. Bits 2j and 2j+1 of the index say that lane j takes at least two and three bytes.
// Lanes that take two bytes also carry the halves of a surrogate pair (two bytes each).
struct QuadPacking {
  unsigned char shuffle[256][16];
  constexpr QuadPacking() : shuffle() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int j = 0; j < 4; ++j) {
        const int len = 1 + ((m >> (2 * j)) & 1) + ((m >> (2 * j + 1)) & 1);
        for (int b = len - 1; b >= 0; --b) shuffle[m][k++] = static_cast<unsigned char>(4 * j + b);
      }
      while (k < 16) shuffle[m][k++] = 0x80;
    }
  }
};
constexpr QuadPacking kQuadPacking{};

// The same for lanes of one to four bytes: bit j of the index adds one byte to lane j, bit
// 4 + j adds two.
struct Quad4Packing {
  unsigned char shuffle[256][16];
  constexpr Quad4Packing() : shuffle() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int j = 0; j < 4; ++j) {
        const int len = 1 + ((m >> j) & 1) + 2 * ((m >> (4 + j)) & 1);
        for (int b = len - 1; b >= 0; --b) shuffle[m][k++] = static_cast<unsigned char>(4 * j + b);
      }
      while (k < 16) shuffle[m][k++] = 0x80;
    }
  }
};
constexpr Quad4Packing kQuad4Packing{};

inline __m256i Set16(unsigned v) { return _mm256_set1_epi16(static_cast<short>(v)); }
inline __m256i Set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// Variable-length output in steps of two or four packed groups of 16 or 32 bytes. A
// group is stored whole; the units past its end are overwritten by the next group, and those
// past a step's end by the next step, which always gives at least as many units as a group can
// leave behind (the callers make sure of that). So a step stays pending until the next one is
// taken, and the last is stored exactly at the end: nothing is left written past the cursor.
template <int kBytes>
struct Group;
template <>
struct Group<16> {
  using type = __m128i;
};
template <>
struct Group<32> {
  using type = __m256i;
};

// Each writer has cursor() (where the next step's units go), Step(...) (a new step of four
// groups, or of two), Plain() (the cursor with nothing pending, for runs of whole vectors the
// caller stores and then hands back with Resume(d)) and Finish() (the last step stored exactly).
template <class D, int kGroupBytes, int kGroups = 4>
class PackedWriter;

// Four groups of 16 bytes: the pending step is carried in two 256-bit registers and three
// offsets, few enough to stay in registers through the callers' loops.
template <class D>
class PackedWriter<D, 16, 4> {
 public:
  explicit PackedWriter(D* d) : d_(d) {}
  D* cursor() const { return d_ + total_; }
  void Step(__m128i g0, int n0, __m128i g1, int n1, __m128i g2, int n2, __m128i g3, int n3) {
    Flush();
    lo_ = _mm256_inserti128_si256(_mm256_castsi128_si256(g0), g1, 1);
    hi_ = _mm256_inserti128_si256(_mm256_castsi128_si256(g2), g3, 1);
    at1_ = n0;
    at2_ = n0 + n1;
    at3_ = at2_ + n2;
    total_ = at3_ + n3;
  }
  void Step(__m128i g0, int n0, __m128i g1, int n1) { Step(g0, 0, g0, 0, g0, n0, g1, n1); }
  // The same with groups 0 and 1 in the halves of g01, 2 and 3 in those of g23.
  void Step(__m256i g01, __m256i g23, int n0, int n1, int n2, int n3) {
    Flush();
    lo_ = g01;
    hi_ = g23;
    at1_ = n0;
    at2_ = n0 + n1;
    at3_ = at2_ + n2;
    total_ = at3_ + n3;
  }
  D* Plain() {
    Flush();
    return d_;
  }
  void Resume(D* d) { d_ = d; }
  D* Finish() {
    if (total_ != 0) {
      alignas(32) D buf[96 / sizeof(D)];
      Store(buf);
      std::memcpy(d_, buf, static_cast<std::size_t>(total_) * sizeof(D));
      d_ += total_;
      total_ = 0;
    }
    return d_;
  }

 private:
  void Store(D* p) const {
    StoreGroup(p, _mm256_castsi256_si128(lo_));
    StoreGroup(p + at1_, _mm256_extracti128_si256(lo_, 1));
    StoreGroup(p + at2_, _mm256_castsi256_si128(hi_));
    StoreGroup(p + at3_, _mm256_extracti128_si256(hi_, 1));
  }
  void Flush() {
    if (total_ == 0) return;
    Store(d_);
    d_ += total_;
    total_ = 0;
  }
  D* d_;
  __m256i lo_ = _mm256_setzero_si256(), hi_ = _mm256_setzero_si256();
  int at1_ = 0, at2_ = 0, at3_ = 0, total_ = 0;
};

// Four groups of eight UTF-32 values, as Utf8Window gives them: the pending step is carried as
// the values' low 16 bits (groups 0 and 2 in the halves of `a`, 1 and 3 in those of `b`) and
// their bits 16..23 (bytes 0-7 and 8-15 of each half of `high`, in the same order), and
// widened when it is stored: three registers instead of four.
template <>
class PackedWriter<VeskUTF32, 32, 4> {
 public:
  explicit PackedWriter(VeskUTF32* d) : d_(d) {}
  VeskUTF32* cursor() const { return d_ + total_; }
  void Step(__m256i a, __m256i b, __m256i high, int n0, int n1, int n2, int n3) {
    Flush();
    a_ = a;
    b_ = b;
    high_ = high;
    at1_ = n0;
    at2_ = n0 + n1;
    at3_ = at2_ + n2;
    total_ = at3_ + n3;
  }
  VeskUTF32* Plain() {
    Flush();
    return d_;
  }
  void Resume(VeskUTF32* d) { d_ = d; }
  VeskUTF32* Finish() {
    if (total_ != 0) {
      alignas(32) VeskUTF32 buf[48];
      Store(buf);
      std::memcpy(d_, buf, static_cast<std::size_t>(total_) * sizeof(VeskUTF32));
      d_ += total_;
      total_ = 0;
    }
    return d_;
  }

 private:
  static __m256i Widen(__m128i low16, __m128i high8) {
    return _mm256_or_si256(_mm256_cvtepu16_epi32(low16),
                           _mm256_slli_epi32(_mm256_cvtepu8_epi32(high8), 16));
  }
  void Store(VeskUTF32* p) const {
    const __m128i h0 = _mm256_castsi256_si128(high_), h1 = _mm256_extracti128_si256(high_, 1);
    StoreGroup(p, Widen(_mm256_castsi256_si128(a_), h0));
    StoreGroup(p + at1_, Widen(_mm256_castsi256_si128(b_), _mm_srli_si128(h0, 8)));
    StoreGroup(p + at2_, Widen(_mm256_extracti128_si256(a_, 1), h1));
    StoreGroup(p + at3_, Widen(_mm256_extracti128_si256(b_, 1), _mm_srli_si128(h1, 8)));
  }
  void Flush() {
    if (total_ == 0) return;
    Store(d_);
    d_ += total_;
    total_ = 0;
  }
  VeskUTF32* d_;
  __m256i a_ = _mm256_setzero_si256(), b_ = _mm256_setzero_si256(), high_ = _mm256_setzero_si256();
  int at1_ = 0, at2_ = 0, at3_ = 0, total_ = 0;
};

// Output at least this large (in bytes) bypasses the caches: runs of whole vectors then use
// streaming stores, which need no read of the lines they fill.
constexpr std::size_t kStreamBytes = std::size_t{8} << 20;

template <bool kStream>
inline void Put256(void* p, __m256i v) {
  if constexpr (kStream) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
  } else {
    Store256(p, v);
  }
}

// Whether a run of about `units` units at d streams (the caller then brings d to a 32-byte
// boundary first); and how many units that takes.
template <class D>
inline bool StreamFrom(std::size_t units, D* d) {
  const auto at = reinterpret_cast<std::uintptr_t>(d);
  return units * sizeof(D) >= kStreamBytes && at % sizeof(D) == 0;
}
template <class D>
inline std::size_t UnitsToBoundary(D* d) {
  return ((32 - reinterpret_cast<std::uintptr_t>(d) % 32) % 32) / sizeof(D);
}

// Source units a run takes with ordinary stores before it may stream: runs in mixed text stay
// far below, so they never pay for a stream's partial lines and fence. A multiple of every
// run's round, so a run that goes on ends its first stretch exactly there.
constexpr std::ptrdiff_t kWarmUnits = 4096;

// Takes a run of units converted one for one at s (ASCII, or UTF-16 and UTF-32 without
// surrogates or characters above FFFF) with `run(stream, s, se, d, de)`: the first kWarmUnits
// with ordinary stores, then, when the output still to come is several MiB, with streaming
// stores from the target's next 32-byte boundary. `in_run(p)` tells whether the kBlock units
// at p belong to the run; the units up to that boundary are copied from such a block.
template <std::ptrdiff_t kBlock, class S, class D, class RunFn, class InRun>
inline void TakeRun(const S*& s, const S* se, D*& d, D* de, RunFn run, InRun in_run) {
  const S* warm = se - s > kWarmUnits ? s + kWarmUnits : se;
  run(std::false_type{}, s, warm, d, de);
  if (warm == se || s != warm) return;
  if (se - s >= kBlock && de - d >= kBlock && StreamFrom(static_cast<std::size_t>(se - s), d) &&
      in_run(s)) {
    for (std::size_t k = UnitsToBoundary(d); k != 0; --k) *d++ = static_cast<D>(*s++);
    run(std::true_type{}, s, se, d, de);
    _mm_sfence();
  } else {
    run(std::false_type{}, s, se, d, de);
  }
}

// v shifted by k bytes towards the end (byte i takes byte i - k, zeros in front).
template <int k>
inline __m256i Prev(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 16 - k);
}

// Unsigned v >= x per byte.
inline __m256i AtLeast(__m256i v, unsigned char x) {
  const __m256i t = _mm256_set1_epi8(static_cast<char>(x));
  return _mm256_cmpeq_epi8(_mm256_max_epu8(v, t), v);
}

// Decodes the characters that start before the last sequence start in the 32-byte window at s
// and end before it, and returns the bytes they take (0: refused, with nothing written). The
// window is refused unless all of them are well formed and the last start is at byte 28 or
// later (always so in valid text), so a step gives at least seven units and each of its four
// groups of eight positions at least one.
//
// The masks of starts and lead kinds check the structure in scalar bits: the continuation
// bytes must be exactly those the leads announce, and the second bytes after E0, ED, F0 and F4
// must be in their narrower ranges. Each position that ends a character then computes the
// value from itself and the three bytes before it, as a 16-bit lane (low byte, high byte, and
// for UTF-32 a third byte above them); the third byte of a four-byte character computes the
// high surrogate for UTF-16. The positions kept are packed eight at a time with byte shuffles.
template <class D>
inline int Utf8Window(const VeskUTF8* s, PackedWriter<D, sizeof(D) * 8>& out) {
  const __m256i v = Load256(s);
  // Continuation bytes are -128..-65 as signed bytes.
  const std::uint32_t cont = Mask(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v));
  const std::uint32_t starts = ~cont;
  if ((starts & 1u) == 0) return 0;
  const int t = 31 - __builtin_clz(starts);  // the last start: 28..31
  if (t < 28) return 0;
  const std::uint32_t before = (1u << t) - 1, upto = (2u << t) - 1;
  const __m256i ge_c2 = AtLeast(v, 0xC2), ge_e0 = AtLeast(v, 0xE0), ge_f0 = AtLeast(v, 0xF0);
  const std::uint32_t high = Mask(v), m_c2 = Mask(ge_c2), m_e0 = Mask(ge_e0), m_f0 = Mask(ge_f0);
  const std::uint32_t m_f5 = Mask(AtLeast(v, 0xF5));
  // Leads of 80..C1 (a continuation byte is no lead) and F5..FF.
  if ((((high & starts & ~m_c2) | m_f5) & before) != 0) return 0;
  const std::uint32_t lead3 = m_e0 & ~m_f0, lead4 = m_f0;
  const std::uint32_t announced = (m_c2 << 1) | (m_e0 << 2) | (lead4 << 3);
  if (((announced ^ cont) & upto) != 0) return 0;
  const __m256i e0 = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xE0)));
  const __m256i ed = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xED)));
  const __m256i f0 = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xF0)));
  const __m256i f4 = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xF4)));
  const std::uint32_t special =
      Mask(_mm256_or_si256(_mm256_or_si256(e0, ed), _mm256_or_si256(f0, f4))) & before;
  if (special != 0) {
    // Second bytes 80..8F and 80..9F.
    const std::uint32_t below90 = cont & ~Mask(AtLeast(v, 0x90));
    const std::uint32_t belowA0 = cont & ~Mask(AtLeast(v, 0xA0));
    const std::uint32_t bad = ((Mask(e0) << 1) & belowA0) | ((Mask(ed) << 1) & ~belowA0) |
                              ((Mask(f0) << 1) & below90) | ((Mask(f4) << 1) & ~below90);
    if ((bad & cont & before) != 0) return 0;
  }
  // Positions that end a character (the next is a start), and for UTF-16 the third bytes of
  // four-byte characters.
  std::uint32_t keep = (starts >> 1) & before;
  const __m256i b1 = Prev<1>(v), b2 = Prev<2>(v);
  const __m256i ascii = _mm256_cmpgt_epi8(v, _mm256_set1_epi8(-1));
  const __m256i m3f = _mm256_set1_epi8(0x3F);
  // Low byte: (b1 & 3) << 6 | b0 & 3F; high byte: (b1 & 3F) >> 2, plus (b2 & F) << 4 after a
  // three-byte lead two positions back. ASCII positions are themselves.
  __m256i lo = _mm256_or_si256(
      _mm256_and_si256(_mm256_slli_epi16(b1, 6), _mm256_set1_epi8(static_cast<char>(0xC0))),
      _mm256_and_si256(v, m3f));
  __m256i hi = _mm256_and_si256(_mm256_srli_epi16(b1, 2), _mm256_set1_epi8(0x0F));
  __m256i third = _mm256_setzero_si256();
  if (((lead3 | lead4) & before) != 0) {
    const __m256i l3 = _mm256_andnot_si256(ge_f0, ge_e0);
    __m256i with_b2 = Prev<2>(l3);
    if ((lead4 & before) != 0) {
      const __m256i b3 = Prev<3>(v);
      const __m256i end4 = Prev<3>(ge_f0);  // the fourth byte of a four-byte character
      if constexpr (sizeof(D) == 4) {
        with_b2 = _mm256_or_si256(with_b2, end4);
        // Bits 16..20: (b3 & 7) << 2 | (b2 >> 4) & 3.
        third = _mm256_and_si256(
            end4,
            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b3, 2), _mm256_set1_epi8(0x1C)),
                            _mm256_and_si256(_mm256_srli_epi16(b2, 4), _mm256_set1_epi8(0x03))));
      } else {
        // Low surrogate: DC00 | (b1 & F) << 6 | b0 & 3F.
        hi = _mm256_or_si256(hi, _mm256_and_si256(end4, _mm256_set1_epi8(static_cast<char>(0xDC))));
        // High surrogate at the third byte: D7C0 + ((b2 & 7) << 8 | (b1 & 3F) << 2 | b0 >> 4 & 3).
        const __m256i third4 = Prev<2>(ge_f0);
        const __m256i x = _mm256_or_si256(
            _mm256_and_si256(_mm256_slli_epi16(b1, 2), _mm256_set1_epi8(static_cast<char>(0xFC))),
            _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x03)));
        const __m256i carry = AtLeast(x, 0x40);  // -1 where the low byte wraps
        const __m256i hs_lo = _mm256_add_epi8(x, _mm256_set1_epi8(static_cast<char>(0xC0)));
        const __m256i hs_hi =
            _mm256_sub_epi8(_mm256_add_epi8(_mm256_and_si256(b2, _mm256_set1_epi8(7)),
                                            _mm256_set1_epi8(static_cast<char>(0xD7))),
                            carry);
        lo = _mm256_blendv_epi8(lo, hs_lo, third4);
        hi = _mm256_blendv_epi8(hi, hs_hi, third4);
        keep |= (lead4 << 2) & before;
      }
    }
    hi = _mm256_or_si256(
        hi, _mm256_and_si256(with_b2, _mm256_and_si256(_mm256_slli_epi16(b2, 4),
                                                       _mm256_set1_epi8(static_cast<char>(0xF0)))));
  }
  lo = _mm256_blendv_epi8(lo, v, ascii);
  hi = _mm256_andnot_si256(ascii, hi);
  // 16-bit lanes: positions 0-7 and 16-23, then 8-15 and 24-31.
  const __m256i w0 = _mm256_unpacklo_epi8(lo, hi);
  const __m256i w1 = _mm256_unpackhi_epi8(lo, hi);
  const unsigned k0 = keep & 0xFF, k1 = (keep >> 8) & 0xFF, k2 = (keep >> 16) & 0xFF,
                 k3 = keep >> 24;
  const __m256i sh0 = LoadPair(x86::kLanePacking.shuffle[k0], x86::kLanePacking.shuffle[k2]);
  const __m256i sh1 = LoadPair(x86::kLanePacking.shuffle[k1], x86::kLanePacking.shuffle[k3]);
  const __m256i p0 = _mm256_shuffle_epi8(w0, sh0);
  const __m256i p1 = _mm256_shuffle_epi8(w1, sh1);
  const int n0 = __builtin_popcount(k0), n1 = __builtin_popcount(k1), n2 = __builtin_popcount(k2),
            n3 = __builtin_popcount(k3);
  if constexpr (sizeof(D) == 2) {
    out.Step(_mm256_permute2x128_si256(p0, p1, 0x20), _mm256_permute2x128_si256(p0, p1, 0x31), n0,
             n1, n2, n3);
  } else {
    // Bits 16..20 packed like the low halves, a byte per position.
    __m256i high = _mm256_setzero_si256();
    if ((lead4 & before) != 0) {
      const __m256i zero = _mm256_setzero_si256();
      high = _mm256_packus_epi16(_mm256_shuffle_epi8(_mm256_unpacklo_epi8(third, zero), sh0),
                                 _mm256_shuffle_epi8(_mm256_unpackhi_epi8(third, zero), sh1));
    }
    out.Step(p0, p1, high, n0, n1, n2, n3);
  }
  return t;
}

// The 32 ASCII bytes v as units at d, widened from the register: loads would take as many
// memory operations as the stores, and those bound the runs.
template <bool kStream>
inline void StoreAscii32(__m256i v, VeskUTF16* d) {
  Put256<kStream>(d, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
  Put256<kStream>(d + 16, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
}
template <bool kStream>
inline void StoreAscii32(__m256i v, VeskUTF32* d) {
  const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
  Put256<kStream>(d, _mm256_cvtepu8_epi32(lo));
  Put256<kStream>(d + 8, _mm256_cvtepu8_epi32(_mm_srli_si128(lo, 8)));
  Put256<kStream>(d + 16, _mm256_cvtepu8_epi32(hi));
  Put256<kStream>(d + 24, _mm256_cvtepu8_epi32(_mm_srli_si128(hi, 8)));
}

// Widens ASCII at s while there is any, 64 bytes per round, then 32. The cursors are copied in
// and out: stores through d might otherwise alias them and keep them in memory.
template <bool kStream, class D>
inline void AsciiRun(const VeskUTF8*& source, const VeskUTF8* se, D*& target, D* de) {
  const VeskUTF8* s = source;
  D* d = target;
  while (se - s >= 64 && de - d >= 64) {
    const __m256i a = Load256(s), b = Load256(s + 32);
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) != 0) break;
    StoreAscii32<kStream>(a, d);
    StoreAscii32<kStream>(b, d + 32);
    s += 64;
    d += 64;
  }
  while (se - s >= 32 && de - d >= 32) {
    const __m256i a = Load256(s);
    if (_mm256_movemask_epi8(a) != 0) break;
    StoreAscii32<kStream>(a, d);
    s += 32;
    d += 32;
  }
  source = s;
  target = d;
}

// A run of ASCII from s, whose first 32 bytes are ASCII, with TakeRun.
template <class D>
inline void TakeAscii(const VeskUTF8*& s, const VeskUTF8* se, D*& d, D* de) {
  TakeRun<32>(
      s, se, d, de,
      [](auto stream, const VeskUTF8*& p, const VeskUTF8* pe, D*& q, D* qe) {
        AsciiRun<decltype(stream)::value>(p, pe, q, qe);
      },
      [](const VeskUTF8* p) { return _mm256_movemask_epi8(Load256(p)) == 0; });
}

// Blocks into UTF-16 of more steps than this go in windows instead: text with many short
// characters for each step's kind (ASCII words between CJK ones, say) takes fewer cycles a byte
// there. Into UTF-32, whose windows store more, blocks are faster in every kind of text.
template <class D>
constexpr int kBlockSteps = sizeof(D) == 2 ? 6 : 64;

// UTF-8 to UTF-16 or UTF-32: runs of ASCII; blocks of 64 bytes that are well formed (up to
// characters cut at their end) in table steps; and, near the ends, where a block is not well
// formed or has more than kBlockSteps<D> steps, windows of 32 bytes (Utf8Window), which take what
// is well formed before a fault. Runs and blocks store all the units they give, so they
// overwrite what the windows' writer leaves past its cursor (at most one group less a unit).
//
// Finding where a block's steps end takes one bit deposit; where that is microcode (kDeposit
// false), blocks are not taken and the windows take everything.
template <class D, bool kDeposit>
void Utf8ToWide(const VeskUTF8*& source, const VeskUTF8* se, D*& target, D* de) {
  const VeskUTF8* s = source;
  PackedWriter<D, sizeof(D) * 8> out(target);
  while (se - s >= 32 && de - out.cursor() >= 48) {
    if (se - s >= 80 && de - out.cursor() >= 80) {
      // A block gives at most 64 units; two windows at most 64 and need room for 48 more.
      const __m256i a = Load256(s), b = Load256(s + 32);
      if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) {
        D* d = out.Plain();
        TakeAscii(s, se, d, de);
        out.Resume(d);
        continue;
      }
      if constexpr (kDeposit) {
        const Utf8Plan plan = PlanBlock(a, b);
        if (__builtin_popcountll(plan.stops) > kBlockSteps<D>) {
          const int n = Utf8Window(s, out);
          if (n == 0) break;
          s += n;
          const int m = Utf8Window(s, out);
          if (m == 0) break;
          s += m;
          continue;
        }
        const __m256i faults =
            _mm256_or_si256(Utf8Faults(a, _mm256_setzero_si256()), Utf8Faults(b, a));
        if (_mm256_testz_si256(faults, faults)) {
          D* d = out.Plain();
          s += Utf8Block(s, plan, d);
          out.Resume(d);
          continue;
        }
      }
    } else if (_mm256_movemask_epi8(Load256(s)) == 0) {
      D* d = out.Plain();
      TakeAscii(s, se, d, de);
      out.Resume(d);
      continue;
    }
    const int n = Utf8Window(s, out);
    if (n == 0) break;
    s += n;
  }
  source = s;
  target = out.Finish();
}

template <bool kDeposit>
void Utf8To16(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF16*& d, VeskUTF16* de) {
  Utf8ToWide<VeskUTF16, kDeposit>(s, se, d, de);
}

template <bool kDeposit>
void Utf8To32(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF32*& d, VeskUTF32* de) {
  Utf8ToWide<VeskUTF32, kDeposit>(s, se, d, de);
}

// Narrows ASCII in UTF-16 or UTF-32 to UTF-8 while there is any, 32 units per round.
template <bool kStream>
inline void NarrowRun(const VeskUTF16*& s, const VeskUTF16* se, VeskUTF8*& d, VeskUTF8* de) {
  while (se - s >= 32 && de - d >= 32) {
    const __m256i a = Load256(s);
    const __m256i b = Load256(s + 16);
    if (!_mm256_testz_si256(_mm256_or_si256(a, b), Set16(0xFF80))) break;
    // packus works per 128-bit lane; the permute puts the quarters back in order.
    Put256<kStream>(d, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
    s += 32;
    d += 32;
  }
}
template <bool kStream>
inline void NarrowRun(const VeskUTF32*& s, const VeskUTF32* se, VeskUTF8*& d, VeskUTF8* de) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  while (se - s >= 32 && de - d >= 32) {
    const __m256i a = Load256(s), b = Load256(s + 8), c = Load256(s + 16), e = Load256(s + 24);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, e));
    if (!_mm256_testz_si256(any, Set32(0xFFFFFF80u))) break;
    // After both in-lane packs each 32-bit group holds four bytes of one source quarter.
    const __m256i ab = _mm256_packs_epi32(a, b);
    const __m256i ce = _mm256_packs_epi32(c, e);
    Put256<kStream>(d, _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, ce), order));
    s += 32;
    d += 32;
  }
}
// UTF-32 below 10000 without surrogates to UTF-16, 16 units per round.
template <bool kStream>
inline void NarrowRun(const VeskUTF32*& s, const VeskUTF32* se, VeskUTF16*& d, VeskUTF16* de) {
  const __m256i top = Set32(0xFFFFF800u);
  while (se - s >= 16 && de - d >= 16) {
    const __m256i x = Load256(s);
    const __m256i y = Load256(s + 8);
    const __m256i bad = _mm256_or_si256(
        _mm256_and_si256(_mm256_or_si256(x, y), Set32(0xFFFF0000u)),
        _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(x, top), Set32(0xD800)),
                        _mm256_cmpeq_epi32(_mm256_and_si256(y, top), Set32(0xD800))));
    if (!_mm256_testz_si256(bad, bad)) break;
    Put256<kStream>(d, _mm256_permute4x64_epi64(_mm256_packus_epi32(x, y), 0xD8));
    s += 16;
    d += 16;
  }
}

// Variable-length output of the block steps, stored straight to the target in groups of one
// vector, each group at the end of the one before, so what a group's store runs past its units
// the next group overwrites. What a step's last group runs past lies in the vector's width at
// the step's end: no store has reached it yet (every step gives at least a vector's units less
// one, and its last group at least one unit), so it is read before the step stores and put back
// when the writer stops, and nothing is left written past the cursor. Every step needs a
// vector's width of room past its end.
template <class D, int kGroupBytes>
class StraightWriter {
  using V = typename Group<kGroupBytes>::type;

 public:
  explicit StraightWriter(D* d) : d_(d) {}
  D* cursor() const { return d_; }
  void Step(V g0, unsigned n0, V g1, unsigned n1) {
    Save(n0 + n1);
    StoreGroup(d_, g0);
    StoreGroup(d_ + n0, g1);
    d_ += n0 + n1;
  }
  void Step(V g0, unsigned n0, V g1, unsigned n1, V g2, unsigned n2, V g3, unsigned n3) {
    Save(n0 + n1 + n2 + n3);
    StoreGroup(d_, g0);
    StoreGroup(d_ + n0, g1);
    StoreGroup(d_ + n0 + n1, g2);
    StoreGroup(d_ + n0 + n1 + n2, g3);
    d_ += n0 + n1 + n2 + n3;
  }
  // Four groups at offsets 0, o1, o2 and o3, `total` units in all.
  void StepAt(V g0, V g1, std::size_t o1, V g2, std::size_t o2, V g3, std::size_t o3,
              std::size_t total) {
    Save(total);
    StoreGroup(d_, g0);
    StoreGroup(d_ + o1, g1);
    StoreGroup(d_ + o2, g2);
    StoreGroup(d_ + o3, g3);
    d_ += total;
  }
  // The cursor with what lies past it put back, for runs of whole vectors stored by the
  // caller, who then hands the cursor back with Resume; and for the end.
  D* Plain() {
    if (saved_any_) StoreGroup(d_, saved_);
    saved_any_ = false;
    return d_;
  }
  void Resume(D* d) { d_ = d; }
  D* Finish() { return Plain(); }

 private:
  void Save(std::size_t total) {
    std::memcpy(&saved_, d_ + total, sizeof(V));
    saved_any_ = true;
  }
  D* d_;
  V saved_{};
  bool saved_any_ = false;
};

using Utf8Stores = StraightWriter<VeskUTF8, 16>;

inline __m128i Lo(__m256i v) { return _mm256_castsi256_si128(v); }
inline __m128i Hi(__m256i v) { return _mm256_extracti128_si256(v, 1); }

// 32 bytes of a vector constant.
struct alignas(32) Row {
  unsigned char b[32];
  __m256i v() const { return _mm256_load_si256(reinterpret_cast<const __m256i*>(b)); }
};
constexpr Row Rep16(std::uint16_t x) {
  Row r{};
  for (int i = 0; i < 32; ++i) r.b[i] = static_cast<unsigned char>(x >> (8 * (i % 2)));
  return r;
}
constexpr Row Rep32(std::uint32_t x) {
  Row r{};
  for (int i = 0; i < 32; ++i) r.b[i] = static_cast<unsigned char>(x >> (8 * (i % 4)));
  return r;
}
// A 16-byte row in both 128-bit lanes.
constexpr Row Rep128(const unsigned char (&x)[16]) {
  Row r{};
  for (int i = 0; i < 32; ++i) r.b[i] = x[i % 16];
  return r;
}

// An address the compiler does not see through, so that it reads the constants there where
// they are used: the encoding loops need more constants than there are registers, and GCC
// would otherwise rebuild each one from an immediate in every round (three instructions where
// a memory operand costs none).
template <class T>
inline const T& Opaque(const T& x) {
  const T* p = &x;
#if defined(__GNUC__)
  asm("" : "+r"(p));
#endif
  return *p;
}

// Shuffles that spell eight three-byte characters (24 bytes, in two rows of 16 and 8) from the
// 16-bit lanes [last byte, middle byte] and [first byte, 0] of their units.
struct ThreeByteRows {
  unsigned char last2[2][16];
  unsigned char first[2][16];
  constexpr ThreeByteRows() : last2(), first() {
    for (int b = 0; b < 32; ++b) {
      const int row = b / 16, col = b % 16, unit = b / 3, r = b % 3;
      const bool used = b < 24;
      first[row][col] = used && r == 0 ? static_cast<unsigned char>(2 * unit) : 0x80;
      last2[row][col] = !used || r == 0 ? 0x80 : static_cast<unsigned char>(2 * unit + 2 - r);
    }
  }
};
constexpr ThreeByteRows kThree{};

// Each 16-bit lane's low byte twice.
constexpr unsigned char kLowTwice[16] = {0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14};
// From eight units' two kinds (bytes 0-7 and 8-15), those of units 0-3 (kKinds02) or 4-7
// (kKinds13) to bytes 4-7 and 8-11, every other byte zero: the byte mask then holds a group's
// eight kind bits times 16 in each 16-bit half.
constexpr unsigned char kKinds02[16] = {0x80, 0x80, 0x80, 0x80, 0,    1,    2,    3,
                                        8,    9,    10,   11,   0x80, 0x80, 0x80, 0x80};
constexpr unsigned char kKinds13[16] = {0x80, 0x80, 0x80, 0x80, 4,    5,    6,    7,
                                        12,   13,   14,   15,   0x80, 0x80, 0x80, 0x80};

// The vector constants of the steps that encode UTF-16 and UTF-32 as UTF-8 and convert between
// them (read through Opaque).
struct StepConsts {
  // 16-bit lanes.
  Row f800 = Rep16(0xF800), ff80 = Rep16(0xFF80), fc00 = Rep16(0xFC00), d800 = Rep16(0xD800),
      dc00 = Rep16(0xDC00), d7c0 = Rep16(0xD7C0), x3f = Rep16(0x3F), x3f00 = Rep16(0x3F00),
      x8080 = Rep16(0x8080), x80c0 = Rep16(0x80C0), xe0 = Rep16(0xE0), xff = Rep16(0xFF),
      ff00 = Rep16(0xFF00), x3 = Rep16(3), x4000 = Rep16(0x4000), x7000 = Rep16(0x7000),
      x3ff = Rep16(0x3FF), xf = Rep16(0xF), x1 = Rep16(1), x3f7f = Rep16(0x3F7F),
      x0ffc = Rep16(0x0FFC), x0140 = Rep16(0x0140), low_twice = Rep128(kLowTwice),
      x7fff = Rep16(0x7FFF), kinds02 = Rep128(kKinds02), kinds13 = Rep128(kKinds13),
      three_last2_0 = Rep128(kThree.last2[0]), three_last2_1 = Rep128(kThree.last2[1]),
      three_first_0 = Rep128(kThree.first[0]), three_first_1 = Rep128(kThree.first[1]);
  // 32-bit lanes.
  Row x80e08000 = Rep32(0x80E08000u), w7f = Rep32(0x7F), w7ff = Rep32(0x7FF), wffff = Rep32(0xFFFF),
      w10ffff = Rep32(0x10FFFF), wd7c0 = Rep32(0xD7C0), w3ff = Rep32(0x3FF), wdc00 = Rep32(0xDC00),
      wfffff800 = Rep32(0xFFFFF800u), wd800 = Rep32(0xD800), wffffff80 = Rep32(0xFFFFFF80u),
      wffff0000 = Rep32(0xFFFF0000u), wc080 = Rep32(0xC080), we04000 = Rep32(0xE04000),
      wf0600000 = Rep32(0xF0600000u), w3f = Rep32(0x3F), w3f00 = Rep32(0x3F00),
      w3f0000 = Rep32(0x3F0000), w7000000 = Rep32(0x07000000);
};
constexpr StepConsts kStepConsts{};

inline unsigned Count(unsigned x) { return static_cast<unsigned>(__builtin_popcount(x)); }
inline std::size_t Count64(std::size_t x) {
  return static_cast<std::size_t>(__builtin_popcountll(x));
}

// Sixteen units below 800 as UTF-8 in two groups of eight lanes of one or two bytes, in the
// halves of the result.
inline __m256i TwoByteGroups(__m256i a, unsigned& n0, unsigned& n1, const StepConsts& k) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(a, k.ff80.v()), zero);
  // [C0 | unit >> 6, 80 | unit & 3F]
  const __m256i pair =
      _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(a, 6),
                                      _mm256_slli_epi16(_mm256_and_si256(a, k.x3f.v()), 8)),
                      k.x80c0.v());
  const __m256i bytes = _mm256_blendv_epi8(pair, a, ascii);
  const unsigned m = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(ascii, zero)));
  const unsigned m0 = m & 0xFF, m1 = (m >> 16) & 0xFF;
  n0 = 16 - Count(m0);
  n1 = 16 - Count(m1);
  return _mm256_shuffle_epi8(
      bytes, LoadPair(x86::kPairPacking.shuffle[m0], x86::kPairPacking.shuffle[m1]));
}

// Byte shuffles that pack four 32-bit lanes [ASCII byte, last byte, lead of three, lead of two
// or middle byte] into the characters' bytes in order. Bits j and 4 + j of the index say that
// lane j takes at least two and three bytes.
struct alignas(64) BmpPacking {
  unsigned char shuffle[256][16];
  constexpr BmpPacking() : shuffle() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int j = 0; j < 4; ++j) {
        const int two = (m >> j) & 1, three = (m >> (4 + j)) & 1;
        if (three != 0) shuffle[m][k++] = static_cast<unsigned char>(4 * j + 2);
        if (two != 0) shuffle[m][k++] = static_cast<unsigned char>(4 * j + 3);
        shuffle[m][k++] = static_cast<unsigned char>(4 * j + (two != 0 ? 1 : 0));
      }
      while (k < 16) shuffle[m][k++] = 0x80;
    }
  }
};
constexpr BmpPacking kBmpPacking{};

// v as computed, without branches: the compiler may not turn the select that made it into a
// jump on its operands and merge that with the branch that follows on v.
template <class T>
inline T Unbranched(T v) {
#if defined(__GNUC__)
  asm("" : "+r"(v));
#endif
  return v;
}

// The block steps inline into their loops, where the writer stays in registers (GCC and Clang;
// elsewhere a hint).
#if defined(__GNUC__)
#define VESK_STEP inline __attribute__((always_inline))
#else
#define VESK_STEP inline
#endif

// Sixteen units with surrogates as one step of `out`; returns the units taken (0: refused).
// Each unit gives one to three bytes in a 32-bit lane (last byte first), a surrogate pair two
// bytes in each of its lanes, and each group of four lanes is packed with one byte shuffle.
// Takes fifteen units when the last is a high surrogate (its pair starts the next step);
// refuses an unpaired surrogate.
VESK_STEP int Utf16PairBlock16To8(__m256i a, __m256i small, __m256i sur, __m256i ascii,
                                  Utf8Stores& out, const StepConsts& k) {
  const __m256i top6 = _mm256_and_si256(a, k.fc00.v());
  const __m256i hs = _mm256_cmpeq_epi16(top6, k.d800.v());
  const __m256i ls = _mm256_cmpeq_epi16(top6, k.dc00.v());
  const std::uint32_t mh = Mask(hs), ml = Mask(ls);
  // Every low surrogate right after a high one; a high one in the last lane waits.
  if ((mh << 2) != ml) return 0;
  int advance = 16;
  unsigned drop = 0;
  if ((mh >> 30) != 0) {
    advance = 15;
    drop = 2;
  }
  const __m256i three = _mm256_xor_si256(_mm256_or_si256(small, sur), _mm256_cmpeq_epi16(a, a));
  const __m256i marks = _mm256_andnot_si256(_mm256_or_si256(ascii, three), k.x4000.v());
  // High: F0 | w >> 8 and 80 | (w >> 2) & 3F, with w = unit - D7C0 (the value >> 10).
  const __m256i x =
      _mm256_blendv_epi8(a, _mm256_srli_epi16(_mm256_sub_epi16(a, k.d7c0.v()), 2), hs);
  // Low: 80 | (high & 3) << 4 | (unit >> 6) & F and 80 | unit & 3F; the lane before holds the
  // high surrogate, and the flip turns bits 4..5 of the byte (both set) into its bits.
  const __m256i prev = _mm256_alignr_epi8(a, _mm256_permute2x128_si256(a, a, 0x08), 14);
  const __m256i low_fix = _mm256_slli_epi16(_mm256_andnot_si256(prev, k.x3.v()), 12);
  const __m256i all_marks = _mm256_or_si256(
      _mm256_and_si256(hs, k.x7000.v()),
      _mm256_or_si256(_mm256_andnot_si256(sur, marks), _mm256_and_si256(ls, low_fix)));
  const __m256i base =
      _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(x, 2), k.x3f00.v()),
                                      _mm256_and_si256(x, k.x3f.v())),
                      k.x8080.v());
  const __m256i last2 = _mm256_blendv_epi8(_mm256_xor_si256(base, all_marks), a, ascii);
  const __m256i first = _mm256_or_si256(_mm256_srli_epi16(a, 12), k.xe0.v());
  const __m256i lo = _mm256_unpacklo_epi16(last2, first);  // units 0-3 and 8-11
  const __m256i hi = _mm256_unpackhi_epi16(last2, first);  // units 4-7 and 12-15
  // Bits 2j, 2j+1 of each byte of the key: unit j takes two bytes, three bytes.
  const __m256i key_lanes =
      _mm256_or_si256(_mm256_andnot_si256(ascii, k.xff.v()), _mm256_and_si256(three, k.ff00.v()));
  const std::uint32_t key = Mask(key_lanes);
  const unsigned k0 = key & 0xFF, k1 = (key >> 8) & 0xFF, k2 = (key >> 16) & 0xFF, k3 = key >> 24;
  const __m256i p02 =
      _mm256_shuffle_epi8(lo, LoadPair(kQuadPacking.shuffle[k0], kQuadPacking.shuffle[k2]));
  const __m256i p13 =
      _mm256_shuffle_epi8(hi, LoadPair(kQuadPacking.shuffle[k1], kQuadPacking.shuffle[k3]));
  out.Step(Lo(p02), 4 + Count(k0), Lo(p13), 4 + Count(k1), Hi(p02), 4 + Count(k2), Hi(p13),
           4 + Count(k3) - drop);
  return advance;
}

// The constants of BmpBlock16To8, read once before a loop and kept in registers where the
// compiler finds room: read through Opaque in every block, two blocks a round would load
// about twenty of them from memory.
struct BmpConsts {
  explicit BmpConsts(const StepConsts& k)
      : x7fff(k.x7fff.v()),
        kinds02(k.kinds02.v()),
        kinds13(k.kinds13.v()),
        low_twice(k.low_twice.v()),
        x3f7f(k.x3f7f.v()),
        x0ffc(k.x0ffc.v()),
        x0140(k.x0140.v()),
        x4000(k.x4000.v()),
        marks(k.x80e08000.v()) {}
  __m256i x7fff, kinds02, kinds13, low_twice, x3f7f, x0ffc, x0140, x4000, marks;
};

// Sixteen units without surrogates as UTF-8, as one step of `out`. Each unit's candidate bytes
// are built in a 32-bit lane [ASCII byte, last byte, lead of three, lead of two or middle byte],
// and each group of four lanes is packed with one byte shuffle. `small` marks the units below
// 800.
VESK_STEP void BmpBlock16To8(__m256i a, __m256i small, Utf8Stores& out, const BmpConsts& c) {
  const __m256i high4 = _mm256_srli_epi16(a, 4);
  // Byte i of each 128-bit lane has its top bit set when unit i takes two bytes or more, byte
  // 8 + i when it takes three (unsigned saturation of min(unit, 7FFF) and of unit >> 4).
  const __m256i kinds = _mm256_packus_epi16(_mm256_min_epu16(a, c.x7fff), high4);
  // Each group's BmpPacking index times 16, groups 0 and 2 in the halves of m02, 1 and 3 in
  // those of m13.
  const std::uint32_t m02 = Mask(_mm256_shuffle_epi8(kinds, c.kinds02));
  const std::uint32_t m13 = Mask(_mm256_shuffle_epi8(kinds, c.kinds13));
  const std::size_t i0 = m02 & 0xFFFFu, i2 = m02 >> 16, i1 = m13 & 0xFFFFu, i3 = m13 >> 16;
  // [ASCII byte, last byte]: the low byte, and the low six bits (80 added below).
  const __m256i x = _mm256_and_si256(_mm256_shuffle_epi8(a, c.low_twice), c.x3f7f);
  // [lead of three, lead of two or middle byte]: bits 12..15, and bits 6..11 with bit 6 of the
  // byte set below 800 (E0 and 80 added below). One multiply-add of the bytes of
  // (unit >> 4) & FFC gathers them: bits 6..11 times 40 and bits 12..15 times 1.
  const __m256i fields = _mm256_and_si256(high4, c.x0ffc);
  const __m256i y =
      _mm256_or_si256(_mm256_maddubs_epi16(fields, c.x0140), _mm256_and_si256(small, c.x4000));
  const __m256i lo = _mm256_or_si256(_mm256_unpacklo_epi16(x, y), c.marks);  // units 0-3, 8-11
  const __m256i hi = _mm256_or_si256(_mm256_unpackhi_epi16(x, y), c.marks);  // units 4-7, 12-15
  // Each group packed by a 128-bit shuffle straight from its table row.
  const unsigned char* table = &kBmpPacking.shuffle[0][0];
  const __m128i g0 = _mm_shuffle_epi8(Lo(lo), Load128(table + i0));
  const __m128i g1 = _mm_shuffle_epi8(Lo(hi), Load128(table + i1));
  const __m128i g2 = _mm_shuffle_epi8(Hi(lo), Load128(table + i2));
  const __m128i g3 = _mm_shuffle_epi8(Hi(hi), Load128(table + i3));
  // Group j starts after 4j lanes and the kind bits of the groups before it.
  const std::size_t c0 = Count64(i0), c01 = c0 + Count64(i1), c012 = c01 + Count64(i2);
  out.StepAt(g0, g1, 4 + c0, g2, 8 + c01, g3, 12 + c012, 16 + c012 + Count64(i3));
}

// Sixteen three-byte characters: 24 bytes from each 128-bit lane with fixed shuffles.
VESK_STEP void ThreeBlock16To8(__m256i a, Utf8Stores& out, const StepConsts& k) {
  const __m256i last2 =
      _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(a, 2), k.x3f00.v()),
                                      _mm256_and_si256(a, k.x3f.v())),
                      k.x8080.v());
  const __m256i first = _mm256_or_si256(_mm256_srli_epi16(a, 12), k.xe0.v());
  const __m256i b0 = _mm256_or_si256(_mm256_shuffle_epi8(last2, k.three_last2_0.v()),
                                     _mm256_shuffle_epi8(first, k.three_first_0.v()));
  const __m256i b1 = _mm256_or_si256(_mm256_shuffle_epi8(last2, k.three_last2_1.v()),
                                     _mm256_shuffle_epi8(first, k.three_first_1.v()));
  out.Step(Lo(b0), 16, Lo(b1), 8, Hi(b0), 16, Hi(b1), 8);
}

// Rounds of 32 three-byte characters in a row before BmpRound32To8 takes them as such: in text
// that changes kind every round or two, such as words of CJK between ASCII spaces, a test of
// the kind would mispredict at every change, while the general path takes every round without
// one. The rounds are recorded one bit each, set for a round that was not all three-byte, the
// latest in bit 0.
constexpr unsigned kThreeRounds = 5;
constexpr unsigned kThreeRoundBits = (1u << kThreeRounds) - 1;

// 32 units without surrogates and not all below 800 (`small_a`, `small_b` mark those below 800)
// as two steps of `out`: through the path of three-byte characters when they and the rounds
// before them recorded in `rounds` make kThreeRounds of them in a row, through BmpBlock16To8
// otherwise.
VESK_STEP void BmpRound32To8(__m256i a, __m256i b, __m256i small_a, __m256i small_b,
                             Utf8Stores& out, unsigned& rounds, const StepConsts& k,
                             const BmpConsts& c) {
  // Recorded without a branch: in CJK text with spaces, whether a round has one is a coin toss.
  const __m256i any_small = _mm256_or_si256(small_a, small_b);
  rounds =
      Unbranched(rounds * 2 + static_cast<unsigned>(!_mm256_testz_si256(any_small, any_small)));
  if ((rounds & kThreeRoundBits) == 0) {
    ThreeBlock16To8(a, out, k);
    ThreeBlock16To8(b, out, k);
    return;
  }
  BmpBlock16To8(a, small_a, out, c);
  BmpBlock16To8(b, small_b, out, c);
}

// Sixteen units as UTF-8, as one step of `out`; returns the units taken (0: refused). Units
// below 800 only: two-byte lanes packed eight at a time; without surrogates, BmpBlock16To8.
// Surrogate pairs (with kPairs) go through Utf16PairBlock16To8; any surrogate without kPairs is
// refused.
template <bool kPairs>
VESK_STEP int Utf16Block16To8(__m256i a, Utf8Stores& out, const StepConsts& k) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i top5 = _mm256_and_si256(a, k.f800.v());
  const __m256i small = _mm256_cmpeq_epi16(top5, zero);  // below 800
  if (Mask(small) == 0xFFFFFFFFu) {
    unsigned n0, n1;
    const __m256i g = TwoByteGroups(a, n0, n1, k);
    out.Step(Lo(g), n0, Hi(g), n1);
    return 16;
  }
  const __m256i sur = _mm256_cmpeq_epi16(top5, k.d800.v());
  if (!_mm256_testz_si256(sur, sur)) {
    if (!kPairs) return 0;
    const __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(a, k.ff80.v()), zero);
    return Utf16PairBlock16To8(a, small, sur, ascii, out, k);
  }
  BmpBlock16To8(a, small, out, BmpConsts(k));
  return 16;
}

// What a round of 32 units at most FFFF (UTF-16, or UTF-32 narrowed) is: ASCII, all below 800
// (taken), without surrogates (taken when `room`, there are 96 bytes and the 16 past them
// before the target end), or neither (nothing written).
enum class Round { kAscii, kTaken, kOther };
VESK_STEP Round Round32To8(__m256i a, __m256i b, bool room, Utf8Stores& out, unsigned& rounds,
                           const StepConsts& k, const BmpConsts& c) {
  const __m256i any = _mm256_or_si256(a, b);
  if (_mm256_testz_si256(any, k.f800.v())) {
    if (_mm256_testz_si256(any, k.ff80.v())) return Round::kAscii;
    unsigned n0, n1, n2, n3;
    const __m256i g01 = TwoByteGroups(a, n0, n1, k);
    const __m256i g23 = TwoByteGroups(b, n2, n3, k);
    out.Step(Lo(g01), n0, Hi(g01), n1, Lo(g23), n2, Hi(g23), n3);
    return Round::kTaken;
  }
  if (!room) return Round::kOther;
  const __m256i ta = _mm256_and_si256(a, k.f800.v()), tb = _mm256_and_si256(b, k.f800.v());
  const __m256i sur =
      _mm256_or_si256(_mm256_cmpeq_epi16(ta, k.d800.v()), _mm256_cmpeq_epi16(tb, k.d800.v()));
  if (!_mm256_testz_si256(sur, sur)) return Round::kOther;
  const __m256i zero = _mm256_setzero_si256();
  BmpRound32To8(a, b, _mm256_cmpeq_epi16(ta, zero), _mm256_cmpeq_epi16(tb, zero), out, rounds, k,
                c);
  return Round::kTaken;
}

// The end of the positions p >= begin from which n units or more remain before end: p has that
// room exactly when p < RoomEnd(begin, end, n).
template <class T>
inline T* RoomEnd(T* begin, T* end, std::ptrdiff_t n) {
  return end - begin >= n ? end - (n - 1) : begin;
}

// UTF-16 to UTF-8: 32 units per round, or a block of sixteen.
void Utf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target, VeskUTF8* de) {
  const StepConsts& k = Opaque(kStepConsts);
  const BmpConsts c(k);
  const VeskUTF16* s = source;
  Utf8Stores out(target);
  unsigned rounds = 1;
  const VeskUTF16* const s_end = RoomEnd(source, se, 32);
  // Room for the widest step of one block (64 bytes) and the 16 bytes past it; for two blocks
  // without surrogates, 96 bytes and 16.
  VeskUTF8* const d_end = RoomEnd(target, de, 80);
  VeskUTF8* const d_end2 = RoomEnd(target, de, 112);
  while (s < s_end && out.cursor() < d_end) {
    const __m256i a = Load256(s);
    const __m256i b = Load256(s + 16);
    const Round round = Round32To8(a, b, out.cursor() < d_end2, out, rounds, k, c);
    if (round == Round::kTaken) {
      s += 32;
      continue;
    }
    if (round == Round::kAscii) {
      VeskUTF8* d = out.Plain();
      TakeRun<32>(
          s, se, d, de,
          [](auto stream, const VeskUTF16*& p, const VeskUTF16* pe, VeskUTF8*& q, VeskUTF8* qe) {
            NarrowRun<decltype(stream)::value>(p, pe, q, qe);
          },
          [](const VeskUTF16* p) {
            return _mm256_testz_si256(_mm256_or_si256(Load256(p), Load256(p + 16)),
                                      Set16(0xFF80)) != 0;
          });
      out.Resume(d);
      continue;
    }
    rounds = 1;
    const int n = Utf16Block16To8<true>(a, out, k);
    if (n == 0) break;
    s += n;
    // The second half in the same round when the first took all sixteen (48 bytes at most).
    if (n == 16 && de - out.cursor() >= 64) s += Utf16Block16To8<true>(b, out, k);
  }
  source = s;
  target = out.Finish();
}

// True when eight UTF-32 units are neither surrogates nor above 10FFFF.
inline bool Utf32Valid8(__m256i v, const StepConsts& k) {
  const __m256i max = k.w10ffff.v();
  const __m256i in_range = _mm256_cmpeq_epi32(_mm256_max_epu32(v, max), max);
  const __m256i sur = _mm256_cmpeq_epi32(_mm256_and_si256(v, k.wfffff800.v()), k.wd800.v());
  return _mm256_movemask_epi8(_mm256_andnot_si256(sur, in_range)) == -1;
}

// Eight valid UTF-32 units as UTF-8: each unit gives one to four bytes in its 32-bit lane (last
// byte first), and each group of four lanes is packed with one byte shuffle.
inline __m256i Utf32Block8To8(__m256i v, unsigned& n0, unsigned& n1, const StepConsts& k) {
  const __m256i ge80 = _mm256_cmpgt_epi32(v, k.w7f.v());
  const __m256i ge800 = _mm256_cmpgt_epi32(v, k.w7ff.v());
  const __m256i ge10000 = _mm256_cmpgt_epi32(v, k.wffff.v());
  // Lead and continuation marks of two, three and four bytes, each the one before it changed.
  const __m256i marks =
      _mm256_xor_si256(_mm256_and_si256(ge80, k.wc080.v()),
                       _mm256_xor_si256(_mm256_and_si256(ge800, k.we04000.v()),
                                        _mm256_and_si256(ge10000, k.wf0600000.v())));
  const __m256i spread =
      _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(v, k.w3f.v()),
                                      _mm256_and_si256(_mm256_slli_epi32(v, 2), k.w3f00.v())),
                      _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi32(v, 4), k.w3f0000.v()),
                                      _mm256_and_si256(_mm256_slli_epi32(v, 6), k.w7000000.v())));
  const __m256i lanes = _mm256_blendv_epi8(v, _mm256_or_si256(spread, marks), ge80);
  // Length - 1 in two bits: odd (two or four bytes), and at least three bytes.
  const __m256i odd = _mm256_xor_si256(ge80, _mm256_xor_si256(ge800, ge10000));
  const unsigned c0 = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(odd)));
  const unsigned c1 = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(ge800)));
  const unsigned k0 = (c0 & 0xF) | ((c1 & 0xF) << 4), k1 = (c0 >> 4) | (c1 & 0xF0);
  n0 = 4 + Count(k0 & 0xF) + 2 * Count(k0 >> 4);
  n1 = 4 + Count(k1 & 0xF) + 2 * Count(k1 >> 4);
  return _mm256_shuffle_epi8(lanes, LoadPair(kQuad4Packing.shuffle[k0], kQuad4Packing.shuffle[k1]));
}

// Sixteen UTF-32 units as one step of `out`: through the UTF-16 block step when all are below
// 10000 (which refuses surrogates), as two blocks of eight otherwise. False, with nothing
// written, when a unit is a surrogate or above 10FFFF.
VESK_STEP bool Utf32Block16To8(__m256i a, __m256i b, Utf8Stores& out, const StepConsts& k) {
  if (_mm256_testz_si256(_mm256_or_si256(a, b), k.wffff0000.v())) {
    const __m256i units = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    return Utf16Block16To8<false>(units, out, k) != 0;
  }
  if (!Utf32Valid8(a, k) || !Utf32Valid8(b, k)) return false;
  unsigned n0, n1, n2, n3;
  const __m256i g01 = Utf32Block8To8(a, n0, n1, k);
  const __m256i g23 = Utf32Block8To8(b, n2, n3, k);
  out.Step(Lo(g01), n0, Hi(g01), n1, Lo(g23), n2, Hi(g23), n3);
  return true;
}

// UTF-32 to UTF-8: 32 units per round while they are at most FFFF, or blocks of sixteen.
void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target, VeskUTF8* de) {
  const StepConsts& k = Opaque(kStepConsts);
  const BmpConsts bmp(k);
  const VeskUTF32* s = source;
  Utf8Stores out(target);
  unsigned rounds = 1;
  const VeskUTF32* const s_end = RoomEnd(source, se, 32);
  // Room for the widest step of sixteen units (64 bytes) and the 16 bytes past it; for 32 units
  // at most FFFF without surrogates, 96 bytes and 16.
  VeskUTF8* const d_end = RoomEnd(target, de, 80);
  VeskUTF8* const d_end2 = RoomEnd(target, de, 112);
  while (s < s_end && out.cursor() < d_end) {
    const __m256i a = Load256(s);
    const __m256i b = Load256(s + 8);
    const __m256i c = Load256(s + 16);
    const __m256i e = Load256(s + 24);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, e));
    if (_mm256_testz_si256(any, k.wffff0000.v())) {
      const __m256i ab = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
      const __m256i ce = _mm256_permute4x64_epi64(_mm256_packus_epi32(c, e), 0xD8);
      const Round round = Round32To8(ab, ce, out.cursor() < d_end2, out, rounds, k, bmp);
      if (round == Round::kTaken) {
        s += 32;
        continue;
      }
      if (round == Round::kAscii) {
        VeskUTF8* d = out.Plain();
        TakeRun<32>(
            s, se, d, de,
            [](auto stream, const VeskUTF32*& p, const VeskUTF32* pe, VeskUTF8*& q, VeskUTF8* qe) {
              NarrowRun<decltype(stream)::value>(p, pe, q, qe);
            },
            [](const VeskUTF32* p) {
              const __m256i any =
                  _mm256_or_si256(_mm256_or_si256(Load256(p), Load256(p + 8)),
                                  _mm256_or_si256(Load256(p + 16), Load256(p + 24)));
              return _mm256_testz_si256(any, Set32(0xFFFFFF80u)) != 0;
            });
        out.Resume(d);
        continue;
      }
    }
    rounds = 1;
    if (!Utf32Block16To8(a, b, out, k)) break;
    s += 16;
    // The second half in the same round when it converts too (64 bytes at most).
    if (de - out.cursor() < 80 || !Utf32Block16To8(c, e, out, k)) continue;
    s += 16;
  }
  source = s;
  target = out.Finish();
}

// Widens UTF-16 without surrogates, 64 units per round (from one load per 16 units and one
// test for surrogates) with stores at 32-byte boundaries of the target, until a round meets a
// surrogate: the caller takes what is left of such text 16 units at a time. Near the end of
// the source or target, 16 units per round.
template <bool kStream>
inline void BmpRun(const VeskUTF16*& s, const VeskUTF16* se, VeskUTF32*& d, VeskUTF32* de) {
  const __m256i f800 = Set16(0xF800), d800 = Set16(0xD800);
  auto sur = [f800, d800](__m256i x) {
    return _mm256_cmpeq_epi16(_mm256_and_si256(x, f800), d800);
  };
  auto widen16 = [](VeskUTF32* q, __m256i x) {
    Put256<kStream>(q, _mm256_cvtepu16_epi32(Lo(x)));
    Put256<kStream>(q + 8, _mm256_cvtepu16_epi32(Hi(x)));
  };
  std::ptrdiff_t n = std::min(se - s, de - d);
  if (n >= 64) {
    // Eight units widened at d, then up to seven of them again by the aligned stores.
    const __m256i x = Load256(s);
    const __m256i t = sur(x);
    if (!_mm256_testz_si256(t, t)) return;
    Put256<false>(d, _mm256_cvtepu16_epi32(Lo(x)));
    const auto k = static_cast<std::ptrdiff_t>(UnitsToBoundary(d));
    s += k;
    d += k;
    n -= k;
  }
  while (n >= 64) {
    const __m256i x = Load256(s), y = Load256(s + 16), z = Load256(s + 32), w = Load256(s + 48);
    const __m256i t =
        _mm256_or_si256(_mm256_or_si256(sur(x), sur(y)), _mm256_or_si256(sur(z), sur(w)));
    if (!_mm256_testz_si256(t, t)) return;
    widen16(d, x);
    widen16(d + 16, y);
    widen16(d + 32, z);
    widen16(d + 48, w);
    s += 64;
    d += 64;
    n -= 64;
  }
  while (n >= 16) {
    const __m256i x = Load256(s);
    const __m256i t = sur(x);
    if (!_mm256_testz_si256(t, t)) return;
    widen16(d, x);
    s += 16;
    d += 16;
    n -= 16;
  }
}

// Blocks without surrogates in a row that Utf16To32 takes through its own loop before it turns
// to BmpRun, and again after BmpRun stops: short runs between pairs cost less there.
constexpr int kBmpBlocks = 8;

// UTF-16 to UTF-32, sixteen units per step at a fixed advance, so that no load waits on what
// the one before found. Each low surrogate's lane takes the character of its pair (the high
// surrogate is the unit before, in the step before for lane 0), and high surrogates' lanes are
// packed away (16-bit halves of the values, packed with byte shuffles and then interleaved). A
// high surrogate in the last lane is carried to the next step, which must start with its low
// one; where the steps stop with one carried, the cursor is put back onto it. A step refuses an
// unpaired surrogate.
void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  const StepConsts& k = Opaque(kStepConsts);
  const VeskUTF16* s = source;
  StraightWriter<VeskUTF32, 32> out(target);
  const __m256i zero = _mm256_setzero_si256();
  __m256i before = zero;    // the step before's units
  std::uint32_t carry = 0;  // 3 when its last unit is a high surrogate
  int bmp_blocks = 0;
  // Room for a step of sixteen units and the eight past it.
  while (se - s >= 16 && de - out.cursor() >= 24) {
    const __m256i a = Load256(s);
    const __m256i sur = _mm256_cmpeq_epi16(_mm256_and_si256(a, k.f800.v()), k.d800.v());
    if (_mm256_testz_si256(sur, sur) && carry == 0) {
      if (bmp_blocks < kBmpBlocks) {
        ++bmp_blocks;
        out.Step(_mm256_cvtepu16_epi32(Lo(a)), 8, _mm256_cvtepu16_epi32(Hi(a)), 8);
        s += 16;
        continue;
      }
      VeskUTF32* d = out.Plain();
      TakeRun<16>(
          s, se, d, de,
          [](auto stream, const VeskUTF16*& p, const VeskUTF16* pe, VeskUTF32*& q, VeskUTF32* qe) {
            BmpRun<decltype(stream)::value>(p, pe, q, qe);
          },
          [](const VeskUTF16* p) {
            const __m256i t =
                _mm256_cmpeq_epi16(_mm256_and_si256(Load256(p), Set16(0xF800)), Set16(0xD800));
            return _mm256_testz_si256(t, t) != 0;
          });
      out.Resume(d);
      bmp_blocks = 0;
      continue;
    }
    bmp_blocks = 0;
    const __m256i top6 = _mm256_and_si256(a, k.fc00.v());
    const __m256i hs = _mm256_cmpeq_epi16(top6, k.d800.v());
    const __m256i ls = _mm256_cmpeq_epi16(top6, k.dc00.v());
    const std::uint32_t mh = Mask(hs), ml = Mask(ls);
    // Every low surrogate right after a high one, the first after the one carried.
    if (ml != ((mh << 2) | carry)) break;
    carry = mh >> 30;
    // The unit before each lane.
    const __m256i prev = _mm256_alignr_epi8(a, _mm256_permute2x128_si256(before, a, 0x21), 14);
    before = a;
    // Value - 10000 = (high - D800) << 10 | (low - DC00): low half (high << 10 | low & 3FF),
    // high half 1 + (high >> 6 & F) with the 10000 added back.
    const __m256i lo16 = _mm256_blendv_epi8(
        a, _mm256_or_si256(_mm256_slli_epi16(prev, 10), _mm256_and_si256(a, k.x3ff.v())), ls);
    const __m256i hi16 = _mm256_and_si256(
        ls, _mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(prev, 6), k.xf.v()), k.x1.v()));
    // Lanes kept: all but high surrogates.
    const unsigned hsm = Mask(_mm256_packs_epi16(hs, zero));
    const unsigned k0 = ~hsm & 0xFF, k1 = ~(hsm >> 16) & 0xFF;
    const __m256i shuffle = LoadPair(x86::kLanePacking.shuffle[k0], x86::kLanePacking.shuffle[k1]);
    const __m256i plo = _mm256_shuffle_epi8(lo16, shuffle);
    const __m256i phi = _mm256_shuffle_epi8(hi16, shuffle);
    const __m256i w0 = _mm256_unpacklo_epi16(plo, phi);
    const __m256i w1 = _mm256_unpackhi_epi16(plo, phi);
    out.Step(_mm256_permute2x128_si256(w0, w1, 0x20), Count(k0),
             _mm256_permute2x128_si256(w0, w1, 0x31), Count(k1));
    s += 16;
  }
  if (carry != 0) --s;
  source = s;
  target = out.Finish();
}

// UTF-32 to UTF-16, sixteen units per step: without characters above FFFF (and without
// surrogates) every unit is narrowed; otherwise each 32-bit lane holds the unit or the pair of
// its character, packed four lanes at a time with a byte shuffle. A step refuses a surrogate
// or a value above 10FFFF. Blocks below 10000 between others are narrowed in the loop itself
// (kBmpBlocks in a row before it turns to NarrowRun).
void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  const StepConsts& k = Opaque(kStepConsts);
  const VeskUTF32* s = source;
  StraightWriter<VeskUTF16, 16> out(target);
  int bmp_blocks = 0;
  // Room for a step of 32 units and the eight past it.
  while (se - s >= 16 && de - out.cursor() >= 40) {
    const __m256i a = Load256(s);
    const __m256i b = Load256(s + 8);
    // The units narrowed (those above FFFF saturated); surrogates among them.
    const __m256i units = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    const __m256i sur = _mm256_cmpeq_epi16(_mm256_and_si256(units, k.f800.v()), k.d800.v());
    const bool below_10000 = _mm256_testz_si256(_mm256_or_si256(a, b), k.wffff0000.v()) != 0;
    if (below_10000 && _mm256_testz_si256(sur, sur)) {
      if (bmp_blocks < kBmpBlocks) {
        ++bmp_blocks;
        out.Step(Lo(units), 8, Hi(units), 8);
        s += 16;
        continue;
      }
      VeskUTF16* d = out.Plain();
      TakeRun<16>(
          s, se, d, de,
          [](auto stream, const VeskUTF32*& p, const VeskUTF32* pe, VeskUTF16*& q, VeskUTF16* qe) {
            NarrowRun<decltype(stream)::value>(p, pe, q, qe);
          },
          [](const VeskUTF32* p) {
            const __m256i x = Load256(p), y = Load256(p + 8);
            const __m256i top = Set32(0xFFFFF800u);
            const __m256i bad = _mm256_or_si256(
                _mm256_and_si256(_mm256_or_si256(x, y), Set32(0xFFFF0000u)),
                _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(x, top), Set32(0xD800)),
                                _mm256_cmpeq_epi32(_mm256_and_si256(y, top), Set32(0xD800))));
            return _mm256_testz_si256(bad, bad) != 0;
          });
      out.Resume(d);
      bmp_blocks = 0;
      continue;
    }
    bmp_blocks = 0;
    // No surrogates (among the units below 10000), nothing above 10FFFF.
    const __m256i max = k.w10ffff.v();
    const __m256i in_range = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(a, max), max),
                                              _mm256_cmpeq_epi32(_mm256_max_epu32(b, max), max));
    if (!_mm256_testz_si256(sur, sur) || Mask(in_range) != 0xFFFFFFFFu) break;
    __m256i g[2];
    unsigned n[4];
    for (int h = 0; h < 2; ++h) {
      const __m256i v = h == 0 ? a : b;
      const __m256i supp = _mm256_cmpgt_epi32(v, k.wffff.v());
      // Low half: the unit, or the high surrogate D7C0 + (v >> 10); high half: the low one.
      const __m256i first =
          _mm256_blendv_epi8(v, _mm256_add_epi32(_mm256_srli_epi32(v, 10), k.wd7c0.v()), supp);
      const __m256i second =
          _mm256_slli_epi32(_mm256_or_si256(_mm256_and_si256(v, k.w3ff.v()), k.wdc00.v()), 16);
      const __m256i lanes = _mm256_or_si256(_mm256_and_si256(first, k.wffff.v()), second);
      const unsigned m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(supp)));
      // Four lanes per half packed: groups 2h and 2h + 1.
      g[h] = _mm256_shuffle_epi8(lanes, LoadPair(x86::kLanePacking.shuffle[kPairKeep[m & 0xF]],
                                                 x86::kLanePacking.shuffle[kPairKeep[m >> 4]]));
      n[2 * h] = 4 + Count(m & 0xF);
      n[2 * h + 1] = 4 + Count(m >> 4);
    }
    out.Step(Lo(g[0]), n[0], Hi(g[0]), n[1], Lo(g[1]), n[2], Hi(g[1]), n[3]);
    s += 16;
  }
  source = s;
  target = out.Finish();
}

constexpr Kernels kAvx2 = {Utf8To16<true>, Utf8To32<true>, Utf16To8,
                           Utf16To32,      Utf32To8,       Utf32To16};
constexpr Kernels kAvx2WithoutDeposit = {Utf8To16<false>, Utf8To32<false>, Utf16To8,
                                         Utf16To32,       Utf32To8,        Utf32To16};

}  // namespace

const Kernels* Avx2Kernels() {
  return (cpu::Features() & cpu::kFastBitDeposit) != 0 ? &kAvx2 : &kAvx2WithoutDeposit;
}
const Kernels* Avx2KernelsWithoutDeposit() { return &kAvx2WithoutDeposit; }

}  // namespace unicode
}  // namespace vesk
