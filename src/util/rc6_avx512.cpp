// AVX-512 kernels of the RC6 buffer transforms: 16 blocks per register group, one word of each
// block per 32-bit lane, with the data-dependent rotations done by vprolvd / vprorvd. Several
// groups go through each round together so that the long multiply latency overlaps. Built with
// AVX-512F enabled for this file only; called only when the processor has AVX-512F.

// GCC 12 reports its own AVX-512 headers' deliberately undefined placeholders as uninitialised
// once they are inlined (fixed in GCC 13); the report points into the header, so silencing it for
// the include alone keeps the warning on for this file's own code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <type_traits>
#include <utility>

#include "util/rc6_core.h"

namespace vesk {
namespace util {
namespace rc6 {
namespace {

constexpr std::size_t kGroupBlocks = 16;
constexpr std::size_t kGroupBytes = kGroupBlocks * kBlockBytes;
// Groups per pass. Each round depends on the one before and the multiply makes that chain long, so
// the kernel runs many independent groups side by side. Eight measured fastest on both x86-64 and
// 32-bit x86 although they do not fit the vector registers (32 and 8): the spills are cheap next
// to the latency they hide.
constexpr int kInterleave = 8;

// Runs f(0) ... f(N - 1) with each index a compile-time constant, so that the per-group arrays
// below stay in registers instead of being indexed in memory.
template <typename F, int... I>
inline void ForEachGroup(F&& f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>()), ...);
}

template <int N, typename F>
inline void ForEachGroup(F&& f) {
  ForEachGroup(f, std::make_integer_sequence<int, N>());
}

// Loads one group of 16 blocks and transposes it so that a, b, c, d each hold one word of every
// block. Block order inside the registers is permuted (lane l of a holds blocks l, 4+l, 8+l, 12+l),
// which does not matter as every block is transformed alike; StoreGroup undoes it.
inline void LoadGroup(const unsigned char* p, __m512i& a, __m512i& b, __m512i& c, __m512i& d) {
  const __m512i r0 = _mm512_loadu_si512(p);
  const __m512i r1 = _mm512_loadu_si512(p + 64);
  const __m512i r2 = _mm512_loadu_si512(p + 128);
  const __m512i r3 = _mm512_loadu_si512(p + 192);
  const __m512i t0 = _mm512_unpacklo_epi32(r0, r1);
  const __m512i t1 = _mm512_unpackhi_epi32(r0, r1);
  const __m512i t2 = _mm512_unpacklo_epi32(r2, r3);
  const __m512i t3 = _mm512_unpackhi_epi32(r2, r3);
  a = _mm512_unpacklo_epi64(t0, t2);
  b = _mm512_unpackhi_epi64(t0, t2);
  c = _mm512_unpacklo_epi64(t1, t3);
  d = _mm512_unpackhi_epi64(t1, t3);
}

inline void StoreGroup(unsigned char* p, __m512i a, __m512i b, __m512i c, __m512i d) {
  const __m512i t0 = _mm512_unpacklo_epi32(a, b);
  const __m512i t1 = _mm512_unpackhi_epi32(a, b);
  const __m512i t2 = _mm512_unpacklo_epi32(c, d);
  const __m512i t3 = _mm512_unpackhi_epi32(c, d);
  _mm512_storeu_si512(p, _mm512_unpacklo_epi64(t0, t2));
  _mm512_storeu_si512(p + 64, _mm512_unpackhi_epi64(t0, t2));
  _mm512_storeu_si512(p + 128, _mm512_unpacklo_epi64(t1, t3));
  _mm512_storeu_si512(p + 192, _mm512_unpackhi_epi64(t1, t3));
}

// rotl(x * (2x + 1), 5) in every lane.
inline __m512i Mix(__m512i x) {
  const __m512i odd = _mm512_or_si512(_mm512_add_epi32(x, x), _mm512_set1_epi32(1));
  return _mm512_rol_epi32(_mm512_mullo_epi32(x, odd), 5);
}

// One encryption round on N groups, before the word rotation (A, B, C, D) = (B, C, D, A), which
// the caller performs by renaming the arguments.
template <int N>
inline void EncryptRound(__m512i* a, const __m512i* b, __m512i* c, const __m512i* d,
                         std::uint32_t ka, std::uint32_t kc) {
  const __m512i vka = _mm512_set1_epi32(static_cast<int>(ka));
  const __m512i vkc = _mm512_set1_epi32(static_cast<int>(kc));
  ForEachGroup<N>([&](auto g) {
    const __m512i t = Mix(b[g]);
    const __m512i u = Mix(d[g]);
    a[g] = _mm512_add_epi32(_mm512_rolv_epi32(_mm512_xor_si512(a[g], t), u), vka);
    c[g] = _mm512_add_epi32(_mm512_rolv_epi32(_mm512_xor_si512(c[g], u), t), vkc);
  });
}

// One decryption round on N groups, after the word rotation (A, B, C, D) = (D, A, B, C), which
// the caller performs by renaming the arguments.
template <int N>
inline void DecryptRound(__m512i* a, const __m512i* b, __m512i* c, const __m512i* d,
                         std::uint32_t ka, std::uint32_t kc) {
  const __m512i vka = _mm512_set1_epi32(static_cast<int>(ka));
  const __m512i vkc = _mm512_set1_epi32(static_cast<int>(kc));
  ForEachGroup<N>([&](auto g) {
    const __m512i u = Mix(d[g]);
    const __m512i t = Mix(b[g]);
    c[g] = _mm512_xor_si512(_mm512_rorv_epi32(_mm512_sub_epi32(c[g], vkc), t), u);
    a[g] = _mm512_xor_si512(_mm512_rorv_epi32(_mm512_sub_epi32(a[g], vka), u), t);
  });
}

inline __m512i Add(__m512i x, std::uint32_t k) {
  return _mm512_add_epi32(x, _mm512_set1_epi32(static_cast<int>(k)));
}

inline __m512i Sub(__m512i x, std::uint32_t k) {
  return _mm512_sub_epi32(x, _mm512_set1_epi32(static_cast<int>(k)));
}

// Encrypts N consecutive groups: all of them are loaded before any is stored, so in may equal out.
// Everything it calls is inlined (flatten) so that the per-group arrays live in registers; left to
// itself the optimiser may outline a round and pass the arrays through memory. (These files are
// only built by compilers that take GCC's options, see rc6.cmake.)
template <int N>
__attribute__((flatten)) void EncryptGroups(const std::uint32_t* s, const unsigned char* in,
                                            unsigned char* out) {
  __m512i a[N], b[N], c[N], d[N];
  ForEachGroup<N>([&](auto g) {
    LoadGroup(in + g * kGroupBytes, a[g], b[g], c[g], d[g]);
    b[g] = Add(b[g], s[0]);
    d[g] = Add(d[g], s[1]);
  });
  for (int i = 1; i <= 20; i += 4) {
    EncryptRound<N>(a, b, c, d, s[2 * i], s[2 * i + 1]);
    EncryptRound<N>(b, c, d, a, s[2 * i + 2], s[2 * i + 3]);
    EncryptRound<N>(c, d, a, b, s[2 * i + 4], s[2 * i + 5]);
    EncryptRound<N>(d, a, b, c, s[2 * i + 6], s[2 * i + 7]);
  }
  ForEachGroup<N>([&](auto g) {
    StoreGroup(out + g * kGroupBytes, Add(a[g], s[42]), b[g], Add(c[g], s[43]), d[g]);
  });
}

template <int N>
__attribute__((flatten)) void DecryptGroups(const std::uint32_t* s, const unsigned char* in,
                                            unsigned char* out) {
  __m512i a[N], b[N], c[N], d[N];
  ForEachGroup<N>([&](auto g) {
    LoadGroup(in + g * kGroupBytes, a[g], b[g], c[g], d[g]);
    a[g] = Sub(a[g], s[42]);
    c[g] = Sub(c[g], s[43]);
  });
  for (int i = 20; i >= 1; i -= 4) {
    DecryptRound<N>(d, a, b, c, s[2 * i], s[2 * i + 1]);
    DecryptRound<N>(c, d, a, b, s[2 * i - 2], s[2 * i - 1]);
    DecryptRound<N>(b, c, d, a, s[2 * i - 4], s[2 * i - 3]);
    DecryptRound<N>(a, b, c, d, s[2 * i - 6], s[2 * i - 5]);
  }
  ForEachGroup<N>([&](auto g) {
    StoreGroup(out + g * kGroupBytes, a[g], Sub(b[g], s[0]), c[g], Sub(d[g], s[1]));
  });
}

// Buffers from this size on come from beyond the second-level cache, and the kernel then asks for
// the next pass's input and output lines while it computes the current one. Without that, a
// buffer much larger than the caches runs at about 60% of the speed (waiting mostly for the output
// lines); with smaller buffers the extra instructions cost a few per cent, so they are left out.
constexpr std::size_t kPrefetchFromBlocks = (256u << 10) / kBlockBytes;

inline void PrefetchPass(const unsigned char* in, const unsigned char* out, std::size_t bytes) {
  for (std::size_t off = 0; off < bytes; off += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(in + off), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(out + off), _MM_HINT_T0);
  }
}

// Transforms the leading whole groups with K groups per pass, then smaller passes (K/2, K/4, ...,
// 1 groups) for what is left, and returns the number of blocks done.
template <int K, bool Encrypt, bool Prefetch>
std::size_t Run(const std::uint32_t* table, const unsigned char* in, unsigned char* out,
                std::size_t blocks) {
  constexpr std::size_t kStep = K * kGroupBlocks;
  std::size_t done = 0;
  for (; blocks - done >= kStep; done += kStep) {
    if (Prefetch && blocks - done >= 2 * kStep) {
      PrefetchPass(in + (done + kStep) * kBlockBytes, out + (done + kStep) * kBlockBytes,
                   kStep * kBlockBytes);
    }
    if (Encrypt) {
      EncryptGroups<K>(table, in + done * kBlockBytes, out + done * kBlockBytes);
    } else {
      DecryptGroups<K>(table, in + done * kBlockBytes, out + done * kBlockBytes);
    }
  }
  if constexpr (K > 1) {
    done += Run<K / 2, Encrypt, false>(table, in + done * kBlockBytes, out + done * kBlockBytes,
                                       blocks - done);
  }
  return done;
}

template <bool Encrypt>
std::size_t RunAll(const std::uint32_t* table, const unsigned char* in, unsigned char* out,
                   std::size_t blocks) {
  return blocks >= kPrefetchFromBlocks ? Run<kInterleave, Encrypt, true>(table, in, out, blocks)
                                       : Run<kInterleave, Encrypt, false>(table, in, out, blocks);
}

}  // namespace

bool Avx512KernelBuilt() { return true; }

std::size_t EncryptBlocksAvx512(const std::uint32_t* table, const unsigned char* in,
                                unsigned char* out, std::size_t blocks) {
  return RunAll<true>(table, in, out, blocks);
}

std::size_t DecryptBlocksAvx512(const std::uint32_t* table, const unsigned char* in,
                                unsigned char* out, std::size_t blocks) {
  return RunAll<false>(table, in, out, blocks);
}

}  // namespace rc6
}  // namespace util
}  // namespace vesk
