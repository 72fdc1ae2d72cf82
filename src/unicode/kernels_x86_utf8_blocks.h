// UTF-8 block decoding in table steps, with 256-bit shuffles, shared by the AVX2 and AVX-512
// kernels: a 64-byte block is checked whole for ill-formed sequences (Utf8Faults, at either
// width), planned from its continuation bytes (PlanBlock, PlanOfKind) and decoded in steps of up to
// 12 bytes (Utf8Block). Every function has internal linkage, so each kernel file compiles its
// own copy for its own instruction set.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "unicode/convert_internal.h"
#include "unicode/kernels_x86.h"

namespace vesk {
namespace unicode {
namespace x86 {

// Steps of the block decoder. A 12-bit mask of character ends (bit i: byte i is the last of a
// character) names how the next characters are gathered from the 16 bytes at the step: six of
// one or two bytes into 16-bit lanes (last byte low, lead high), four of up to three bytes, or
// three of up to four bytes, into 32-bit lanes (last byte first, unused bytes zero). Rows 0-63,
// 64-144 and 145-208 hold the three kinds' shuffles, by the characters' lengths; `six`, `four`
// and `three` give the row of a mask whose first six characters are of at most two bytes, first
// four of at most three, first three of at most four.
struct Utf8Steps {
  alignas(16) unsigned char shuffle[209][16];
  unsigned char six[4096];
  unsigned char four[4096];
  unsigned char three[4096];
  constexpr Utf8Steps() : shuffle(), six(), four(), three() {
    for (int r = 0; r < 209; ++r) {
      for (int j = 0; j < 16; ++j) shuffle[r][j] = 0x80;
    }
    for (int p = 0; p < 64; ++p) {
      int at = 0;
      for (int k = 0; k < 6; ++k) {
        const int len = 1 + ((p >> k) & 1);
        for (int b = 0; b < len; ++b)
          shuffle[p][2 * k + b] = static_cast<unsigned char>(at + len - 1 - b);
        at += len;
      }
    }
    // Rows base.. of `chars` characters in 32-bit lanes, character k of row q taking 1 + digit
    // k of q in base `longest` bytes.
    auto lanes = [&](int base, int rows, int chars, int longest) {
      for (int q = 0; q < rows; ++q) {
        int at = 0, x = q;
        for (int k = 0; k < chars; ++k, x /= longest) {
          const int len = 1 + x % longest;
          for (int b = 0; b < len; ++b) {
            shuffle[base + q][4 * k + b] = static_cast<unsigned char>(at + len - 1 - b);
          }
          at += len;
        }
      }
    };
    lanes(64, 81, 4, 3);
    lanes(145, 64, 3, 4);
    for (int m = 0; m < 4096; ++m) {
      int len[12] = {};
      int n = 0, last = -1;
      for (int i = 0; i < 12; ++i) {
        if ((m >> i) & 1) {
          len[n++] = i - last;
          last = i;
        }
      }
      auto fits = [&](int count, int longest) {
        if (n < count) return false;
        for (int k = 0; k < count; ++k) {
          if (len[k] > longest) return false;
        }
        return true;
      };
      if (fits(6, 2)) {
        for (int k = 0; k < 6; ++k) six[m] = static_cast<unsigned char>(six[m] | (len[k] - 1) << k);
      }
      auto row = [&](int base, int chars, int longest) {
        int r = 0;
        for (int k = chars - 1; k >= 0; --k) r = r * longest + len[k] - 1;
        return static_cast<unsigned char>(base + r);
      };
      if (fits(4, 3)) four[m] = row(64, 4, 3);
      if (fits(3, 4)) three[m] = row(145, 3, 4);
    }
  }
};
// One copy for every kernel file that includes this header.
inline constexpr Utf8Steps kUtf8Steps{};

namespace {

// 16-bit lanes kept of four [unit, second unit] pairs: the first always, the second when bit j
// of the index is set.
struct PairKeep {
  unsigned char keep[16];
  constexpr PairKeep() : keep() {
    for (int m = 0; m < 16; ++m) {
      unsigned k = 0;
      for (int j = 0; j < 4; ++j) {
        k |= (1u << (2 * j)) | ((static_cast<unsigned>(m >> j) & 1u) << (2 * j + 1));
      }
      keep[m] = static_cast<unsigned char>(k);
    }
  }
  constexpr unsigned char operator[](unsigned m) const { return keep[m]; }
};
constexpr PairKeep kPairKeep{};

inline __m256i Load256(const void* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline __m128i Load128(const void* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store256(void* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

inline void StoreGroup(void* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StoreGroup(void* p, __m256i v) { Store256(p, v); }

inline std::uint32_t Mask(__m256i v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }

inline __m256i LoadPair(const unsigned char* lo, const unsigned char* hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(lo)), Load128(hi), 1);
}

// 256-bit constants per 8-, 16- and 32-bit lane, loaded from memory (GCC would otherwise build
// them from general registers inside the loops).
template <std::uint32_t kV>
struct LaneConst {
  alignas(32) static constexpr std::uint32_t v[8] = {kV, kV, kV, kV, kV, kV, kV, kV};
};
template <std::uint32_t kV>
inline __m256i Wide32() {
  __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(LaneConst<kV>::v));
  // Hides the value, so that the load stays a load (which a loop then keeps in a register).
  __asm__("" : "+x"(v));
  return v;
}
template <std::uint32_t kV>
inline __m256i Wide16() {
  return Wide32<kV | (kV << 16)>();
}
template <std::uint32_t kV>
inline __m256i Wide8() {
  return Wide32<kV * 0x01010101u>();
}

// Two steps of six (rows r and q at p and p2) or of four characters in the halves of one
// 256-bit vector, stored at d exactly (kOne: the first step only), d moved past them. Each byte
// is masked to its value bits (a two-byte lead keeps five of its six low bits, as its bit 5 is
// clear) and the bytes are summed at their weights with multiply-adds.
inline __m256i Utf8PairPerm(const VeskUTF8* p, const VeskUTF8* p2, unsigned r, unsigned q) {
  return _mm256_shuffle_epi8(LoadPair(p, p2),
                             LoadPair(kUtf8Steps.shuffle[r], kUtf8Steps.shuffle[q]));
}
inline void StoreLow64(void* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
template <bool kOne, class D>
inline void Utf8SixPair(const VeskUTF8* p, const VeskUTF8* p2, unsigned r, unsigned q, D*& d) {
  const __m256i perm = Utf8PairPerm(p, p2, r, q);
  // 16-bit lanes [last byte, lead]: last & 7F + (lead & 1F) * 64.
  const __m256i v =
      _mm256_maddubs_epi16(_mm256_and_si256(perm, Wide16<0x1F7F>()), Wide16<0x4001>());
  if constexpr (kOne) {
    const __m128i lo = _mm256_castsi256_si128(v);
    if constexpr (sizeof(D) == 2) {
      StoreLow64(d, lo);
      const std::uint32_t last = static_cast<std::uint32_t>(_mm_extract_epi32(lo, 2));
      std::memcpy(d + 4, &last, sizeof last);
    } else {
      const __m256i w = _mm256_cvtepu16_epi32(lo);
      StoreGroup(d, _mm256_castsi256_si128(w));
      StoreLow64(d + 4, _mm256_extracti128_si256(w, 1));
    }
    d += 6;
  } else {
    // The twelve units in a row.
    const __m256i x = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    const __m128i lo = _mm256_castsi256_si128(x), hi = _mm256_extracti128_si256(x, 1);
    if constexpr (sizeof(D) == 2) {
      StoreGroup(d, lo);
      StoreLow64(d + 8, hi);
    } else {
      Store256(d, _mm256_cvtepu16_epi32(lo));
      StoreGroup(d + 8, _mm_cvtepu16_epi32(hi));
    }
    d += 12;
  }
}
template <bool kOne, class D>
inline void Utf8FourPair(const VeskUTF8* p, const VeskUTF8* p2, unsigned r, unsigned q, D*& d) {
  const __m256i perm = Utf8PairPerm(p, p2, r, q);
  // 32-bit lanes [last, middle, lead, 0]: last & 7F + (middle & 3F) * 64 + (lead & F) * 4096.
  const __m256i t =
      _mm256_maddubs_epi16(_mm256_and_si256(perm, Wide32<0x000F3F7F>()), Wide32<0x00014001>());
  const __m256i v = _mm256_madd_epi16(t, Wide32<0x10000001>());
  if constexpr (sizeof(D) == 2) {
    const __m256i packed = _mm256_packus_epi32(v, v);  // four units at the start of each half
    if constexpr (kOne) {
      StoreLow64(d, _mm256_castsi256_si128(packed));
    } else {
      StoreGroup(d, _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
  } else {
    if constexpr (kOne) {
      StoreGroup(d, _mm256_castsi256_si128(v));
    } else {
      Store256(d, v);
    }
  }
  d += kOne ? 4 : 8;
}

// Values of two steps of three characters of up to four bytes, the same way. Byte 2 of a lane
// is a continuation byte or a three-byte lead (1110xxxx), whose bit 6 clears the 5 that its six
// low bits bring along.
inline __m256i Utf8ThreeValues(const VeskUTF8* p, const VeskUTF8* p2, unsigned r, unsigned q) {
  const __m256i perm = Utf8PairPerm(p, p2, r, q);
  const __m256i bits =
      _mm256_xor_si256(_mm256_and_si256(perm, Wide32<0x073F3F7F>()),
                       _mm256_srli_epi32(_mm256_and_si256(perm, Wide32<0x00400000>()), 1));
  // 32-bit lanes [last, third, second, lead]: (last + third * 64) + (second + lead * 64) * 4096.
  return _mm256_madd_epi16(_mm256_maddubs_epi16(bits, Wide16<0x4001>()), Wide32<0x10000001>());
}
template <bool kOne>
inline void Utf8ThreePair(const VeskUTF8* p, const VeskUTF8* p2, unsigned r, unsigned q,
                          VeskUTF32*& d) {
  const __m256i v = Utf8ThreeValues(p, p2, r, q);
  if constexpr (kOne) {
    const __m128i lo = _mm256_castsi256_si128(v);
    StoreLow64(d, lo);
    const std::uint32_t last = static_cast<std::uint32_t>(_mm_extract_epi32(lo, 2));
    std::memcpy(d + 2, &last, sizeof last);
    d += 3;
  } else {
    const __m256i x = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    StoreGroup(d, _mm256_castsi256_si128(x));
    StoreLow64(d + 4, _mm256_extracti128_si256(x, 1));
    d += 6;
  }
}

// Two steps of three characters of up to four bytes as UTF-16, packed at the start of each
// half (n1 and n2 units): the values as for UTF-32, and in the lane of a character above FFFF
// its pair, D7C0 + (v >> 10) then DC00 | v & 3FF.
inline __m256i Utf8ThreePair16(const VeskUTF8* p, const VeskUTF8* p2, unsigned r, unsigned q,
                               int& n1, int& n2) {
  const __m256i v = Utf8ThreeValues(p, p2, r, q);
  const __m256i big = _mm256_cmpgt_epi32(v, Wide32<0xFFFF>());
  const __m256i high = _mm256_add_epi32(_mm256_srli_epi32(v, 10), Wide32<0xD7C0>());
  const __m256i low = _mm256_slli_epi32(
      _mm256_or_si256(_mm256_and_si256(v, Wide32<0x3FF>()), Wide32<0xDC00>()), 16);
  const __m256i lanes = _mm256_blendv_epi8(v, _mm256_or_si256(high, low), big);
  const unsigned m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(big)));
  const unsigned m1 = m & 7, m2 = (m >> 4) & 7;
  n1 = 3 + __builtin_popcount(m1);
  n2 = 3 + __builtin_popcount(m2);
  return _mm256_shuffle_epi8(lanes, LoadPair(kLanePacking.shuffle[kPairKeep[m1] & 0x3F],
                                             kLanePacking.shuffle[kPairKeep[m2] & 0x3F]));
}

// Three to six units of x at d exactly, with two overlapping copies.
inline void StoreUnits(VeskUTF16* d, __m128i x, int n) {
  alignas(16) VeskUTF16 buf[8];
  StoreGroup(buf, x);
  std::memcpy(d, buf, n >= 4 ? 8 : 4);
  std::memcpy(d + n - 2, buf + n - 2, 4);
}

// The steps of three characters of a block into UTF-16, ending at the marked positions of
// `stops` (at least five). Each step but those of the last pair is stored as a whole vector of
// eight units, of which it gives three to six; the next step starts where its units end, and a
// pair gives at least six units, so what each leaves past its units is overwritten after it. The
// last pair is stored exactly; an odd step goes first.
inline int Utf8ThreeSteps16(const VeskUTF8* s, std::uint64_t ends, std::uint64_t stops,
                            VeskUTF16*& d) {
  auto row = [&](int at) { return kUtf8Steps.three[(ends >> at) & 0xFFF]; };
  auto next = [&] {
    const int e = __builtin_ctzll(stops);
    stops &= stops - 1;
    return e + 1;
  };
  int steps = __builtin_popcountll(stops);
  int pos = 0, n1, n2;
  if (steps & 1) {
    const int q = next();
    StoreGroup(d, _mm256_castsi256_si128(Utf8ThreePair16(s, s, row(0), row(0), n1, n2)));
    d += n1;
    pos = q;
    --steps;
  }
  for (;;) {
    const int q1 = next(), q2 = next();
    const __m256i x = Utf8ThreePair16(s + pos, s + q1, row(pos), row(q1), n1, n2);
    pos = q2;
    if ((steps -= 2) == 0) {
      StoreUnits(d, _mm256_castsi256_si128(x), n1);
      StoreUnits(d + n1, _mm256_extracti128_si256(x, 1), n2);
      d += n1 + n2;
      return pos;
    }
    StoreGroup(d, _mm256_castsi256_si128(x));
    StoreGroup(d + n1, _mm256_extracti128_si256(x, 1));
    d += n1 + n2;
  }
}

// The steps of a block whose characters all fit steps of kind kKind (six, four or three
// characters), ending at the marked positions of `stops`, stored at d exactly. Five steps always
// fit: 30 characters of up to two bytes, 20 of up to three or 15 of up to four end by byte 59,
// so those five go without a test; the rest of the block follows two steps at a time.
template <int kKind, class D>
inline int Utf8SameKindSteps(const VeskUTF8* s, std::uint64_t ends, std::uint64_t stops, D*& d) {
  const unsigned char* rows = kKind == 0   ? kUtf8Steps.six
                              : kKind == 1 ? kUtf8Steps.four
                                           : kUtf8Steps.three;
  auto row = [&](int at) { return rows[(ends >> at) & 0xFFF]; };
  auto next = [&] {
    const int e = __builtin_ctzll(stops);
    stops &= stops - 1;
    return e + 1;
  };
  auto pair = [&](auto one, int at, int at2) {
    if constexpr (kKind == 0) {
      Utf8SixPair<decltype(one)::value>(s + at, s + at2, row(at), row(at2), d);
    } else if constexpr (kKind == 1) {
      Utf8FourPair<decltype(one)::value>(s + at, s + at2, row(at), row(at2), d);
    } else {
      Utf8ThreePair<decltype(one)::value>(s + at, s + at2, row(at), row(at2), d);
    }
  };
  const int p1 = next(), p2 = next(), p3 = next(), p4 = next();
  int pos = next();
  pair(std::false_type{}, 0, p1);
  pair(std::false_type{}, p2, p3);
  pair(std::true_type{}, p4, p4);
  while (stops != 0) {
    const int q1 = next();
    if (stops == 0) {
      pair(std::true_type{}, pos, pos);
      return q1;
    }
    const int q2 = next();
    pair(std::false_type{}, pos, q1);
    pos = q2;
  }
  return pos;
}

// Byte-vector operations of one width (in bytes), for the steps written once for both widths.
template <int kBytes>
struct ByteOps;
template <>
struct ByteOps<32> {
  using V = __m256i;
  // A 16-byte table in every 128-bit lane.
  static V Table(const unsigned char* t) { return _mm256_broadcastsi128_si256(Load128(t)); }
  template <std::uint32_t kB>
  static V Splat() {
    return Wide8<kB>();
  }
  // Each 128-bit lane's predecessor (the last of `before` for the first lane), for Prev.
  static V Carry(V v, V before) { return _mm256_permute2x128_si256(before, v, 0x21); }
  // v shifted by k bytes towards the end, the bytes in front from `carry`.
  template <int k>
  static V Prev(V v, V carry) {
    return _mm256_alignr_epi8(v, carry, 16 - k);
  }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  static V Lookup(V table, V idx) { return _mm256_shuffle_epi8(table, idx); }
  static V HighNibble(V v, V nib) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), nib); }
  static V SubSat(V a, V b) { return _mm256_subs_epu8(a, b); }
};
#if defined(__AVX512BW__)
template <>
struct ByteOps<64> {
  using V = __m512i;
  static V Table(const unsigned char* t) { return _mm512_broadcast_i32x4(Load128(t)); }
  template <std::uint32_t kB>
  static V Splat() {
    return _mm512_set1_epi8(static_cast<char>(kB));
  }
  static V Carry(V v, V before) { return _mm512_alignr_epi64(v, before, 6); }
  template <int k>
  static V Prev(V v, V carry) {
    return _mm512_alignr_epi8(v, carry, 16 - k);
  }
  static V And(V a, V b) { return _mm512_and_si512(a, b); }
  static V Or(V a, V b) { return _mm512_or_si512(a, b); }
  static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
  static V Lookup(V table, V idx) { return _mm512_shuffle_epi8(table, idx); }
  static V HighNibble(V v, V nib) { return _mm512_and_si512(_mm512_srli_epi16(v, 4), nib); }
  static V SubSat(V a, V b) { return _mm512_subs_epu8(a, b); }
};
#endif

// Ill-formed sequences in the bytes v (32 or 64) whose vector before is `before`, as nonzero
// bytes: each byte is checked with the one before it through three tables of nibbles (the high
// and low nibble of the byte before, the high nibble of this one), whose bits name the faults
// that pair may show; a pair shows a fault when all three have its bit. Bit 7 marks two
// continuation bytes in a row, which is a fault unless the byte two back is a lead of three or
// four bytes or the byte three back one of four.
template <class V>
inline V Utf8Faults(V v, V before) {
  using B = ByteOps<sizeof(V)>;
  constexpr unsigned char kShort = 0x01;  // a lead not followed by a continuation byte
  constexpr unsigned char kLong = 0x02;   // a continuation byte after ASCII
  constexpr unsigned char kOver3 = 0x04;  // E0 80..9F
  constexpr unsigned char kLarge = 0x08;  // F4 90..BF, F5..FF 90..BF
  constexpr unsigned char kSurr = 0x10;   // ED A0..BF
  constexpr unsigned char kOver2 = 0x20;  // C0..C1 80..BF
  constexpr unsigned char kOver4 = 0x40;  // F0 80..8F; and F5..FF 80..8F
  constexpr unsigned char kConts = 0x80;  // 80..BF 80..BF
  constexpr unsigned char kCarry = kShort | kLong | kConts;
  constexpr unsigned char kAbove4 = kCarry | kLarge | kOver4;
  constexpr unsigned char k8 = kLong | kOver2 | kConts | kOver3 | kOver4;
  constexpr unsigned char k9 = kLong | kOver2 | kConts | kOver3 | kLarge;
  constexpr unsigned char kAB = kLong | kOver2 | kConts | kSurr | kLarge;
  // By the high nibble of the byte before, its low nibble, and this byte's high nibble.
  alignas(16) static constexpr unsigned char kTables[3][16] = {
      {kLong, kLong, kLong, kLong, kLong, kLong, kLong, kLong, kConts, kConts, kConts, kConts,
       kShort | kOver2, kShort, kShort | kOver3 | kSurr, kShort | kLarge | kOver4},
      {kCarry | kOver3 | kOver2 | kOver4, kCarry | kOver2, kCarry, kCarry, kCarry | kLarge, kAbove4,
       kAbove4, kAbove4, kAbove4, kAbove4, kAbove4, kAbove4, kAbove4, kAbove4 | kSurr, kAbove4,
       kAbove4},
      {kShort, kShort, kShort, kShort, kShort, kShort, kShort, kShort, k8, k9, kAB, kAB, kShort,
       kShort, kShort, kShort}};
  const V high1 = B::Table(kTables[0]), low1 = B::Table(kTables[1]), high2 = B::Table(kTables[2]);
  const V nib = B::template Splat<0x0F>();
  const V carry = B::Carry(v, before);
  const V p1 = B::template Prev<1>(v, carry);
  const V p2 = B::template Prev<2>(v, carry);
  const V p3 = B::template Prev<3>(v, carry);
  const V faults =
      B::And(B::And(B::Lookup(high1, B::HighNibble(p1, nib)), B::Lookup(low1, B::And(p1, nib))),
             B::Lookup(high2, B::HighNibble(v, nib)));
  // Bit 7 where the byte two back is E0..FF or the byte three back F0..FF.
  const V third = B::SubSat(p2, B::template Splat<0xE0 - 0x80>());
  const V fourth = B::SubSat(p3, B::template Splat<0xF0 - 0x80>());
  const V must = B::And(B::Or(third, fourth), B::template Splat<0x80>());
  return B::Xor(faults, must);
}

// How a 64-byte block a:b that starts a character goes in steps: six characters a step where
// none is above two bytes, four where none is above three, and three otherwise (kind 0, 1, 2).
// `ends` marks the bytes that end a character (byte 63 left unknown), `stops` every sixth,
// fourth or third of them: where each step ends.
struct Utf8Plan {
  std::uint64_t ends, stops;
  int kind;
};
// Bit k of `pattern` deposited on the k-th set bit of `mask`; two 32-bit deposits on i686.
inline std::uint64_t Deposit(std::uint64_t pattern, std::uint64_t mask) {
#if defined(__x86_64__)
  return _pdep_u64(pattern, mask);
#else
  const auto lo = static_cast<std::uint32_t>(mask), hi = static_cast<std::uint32_t>(mask >> 32);
  const int below = __builtin_popcount(lo);
  return _pdep_u32(static_cast<std::uint32_t>(pattern), lo) |
         (std::uint64_t{_pdep_u32(static_cast<std::uint32_t>(pattern >> below), hi)} << 32);
#endif
}

// The plan of a block of the given kind whose character ends are `ends`: bit k of a deposit
// lands on the k-th character end.
inline Utf8Plan PlanOfKind(std::uint64_t ends, int kind) {
  constexpr std::uint64_t kStops[3] = {0x0820820820820820u, 0x8888888888888888u,
                                       0x4924924924924924u};
  return {ends, Deposit(kStops[kind], ends), kind};
}

inline Utf8Plan PlanBlock(__m256i a, __m256i b) {
  const __m256i c0 = Wide8<0xC0>();
  const std::uint64_t cont =
      Mask(_mm256_cmpgt_epi8(c0, a)) | (std::uint64_t{Mask(_mm256_cmpgt_epi8(c0, b))} << 32);
  const std::uint64_t ends = ~cont >> 1;
  const __m256i top = _mm256_max_epu8(a, b);
  const __m256i e0 = _mm256_subs_epu8(top, Wide8<0xDF>());
  const __m256i f0 = _mm256_subs_epu8(top, Wide8<0xEF>());
  if (!_mm256_testz_si256(f0, f0)) return PlanOfKind(ends, 2);
  if (_mm256_testz_si256(e0, e0)) return PlanOfKind(ends, 0);
  return PlanOfKind(ends, 1);
}

// Decodes the block at s as `plan` says, into d exactly, when the block is well formed up to
// characters cut at its end; returns the bytes taken (at least 15). Reads up to byte 78. The
// ends of the steps are known at once, so no step waits on the one before.
template <class D>
inline int Utf8Block(const VeskUTF8* s, const Utf8Plan& plan, D*& d) {
  switch (plan.kind) {
    case 0:
      return Utf8SameKindSteps<0>(s, plan.ends, plan.stops, d);
    case 1:
      return Utf8SameKindSteps<1>(s, plan.ends, plan.stops, d);
    default:
      if constexpr (sizeof(D) == 4) {
        return Utf8SameKindSteps<2>(s, plan.ends, plan.stops, d);
      } else {
        return Utf8ThreeSteps16(s, plan.ends, plan.stops, d);
      }
  }
}

}  // namespace
}  // namespace x86
}  // namespace unicode
}  // namespace vesk
