// AVX2 kernels of the RC6 buffer transforms: 8 blocks per register group, one word of each block
// per 32-bit lane. AVX2 has no rotate instruction, so the data-dependent rotations are built from
// the per-lane variable shifts vpsllvd / vpsrlvd. Several groups go through each round together
// so that the multiply latency overlaps. Built with AVX2 enabled for this file only; called only
// when the processor has AVX2.
#include <immintrin.h>

#include <type_traits>
#include <utility>

#include "util/rc6_core.h"

namespace vesk {
namespace util {
namespace rc6 {
namespace {

constexpr std::size_t kGroupBlocks = 8;
constexpr std::size_t kGroupBytes = kGroupBlocks * kBlockBytes;
// Groups per pass. Each round depends on the one before and the multiply makes that chain long, so
// the kernel runs many independent groups side by side. Eight measured fastest on both x86-64 and
// 32-bit x86 although they do not fit the vector registers (16 and 8): the spills are cheap next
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

// Loads one group of 8 blocks and transposes it so that a, b, c, d each hold one word of every
// block. Block order inside the registers is permuted (each 128-bit half holds every other
// block), which does not matter as every block is transformed alike; StoreGroup undoes it.
inline void LoadGroup(const unsigned char* p, __m256i& a, __m256i& b, __m256i& c, __m256i& d) {
  const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
  const __m256i r3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 96));
  const __m256i t0 = _mm256_unpacklo_epi32(r0, r1);
  const __m256i t1 = _mm256_unpackhi_epi32(r0, r1);
  const __m256i t2 = _mm256_unpacklo_epi32(r2, r3);
  const __m256i t3 = _mm256_unpackhi_epi32(r2, r3);
  a = _mm256_unpacklo_epi64(t0, t2);
  b = _mm256_unpackhi_epi64(t0, t2);
  c = _mm256_unpacklo_epi64(t1, t3);
  d = _mm256_unpackhi_epi64(t1, t3);
}

inline void StoreGroup(unsigned char* p, __m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i t0 = _mm256_unpacklo_epi32(a, b);
  const __m256i t1 = _mm256_unpackhi_epi32(a, b);
  const __m256i t2 = _mm256_unpacklo_epi32(c, d);
  const __m256i t3 = _mm256_unpackhi_epi32(c, d);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_unpacklo_epi64(t0, t2));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_unpackhi_epi64(t0, t2));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), _mm256_unpacklo_epi64(t1, t3));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 96), _mm256_unpackhi_epi64(t1, t3));
}

// Rotations by k in each lane, where every lane of k is 0 to 31. A shift count of 32 gives 0,
// which makes a rotation by 0 come out right.
inline __m256i Rotl(__m256i x, __m256i k) {
  return _mm256_or_si256(_mm256_sllv_epi32(x, k),
                         _mm256_srlv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), k)));
}

inline __m256i Rotr(__m256i x, __m256i k) {
  return _mm256_or_si256(_mm256_srlv_epi32(x, k),
                         _mm256_sllv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), k)));
}

// value = rotl(x * (2x + 1), 5) in every lane, and count = value mod 32, the rotation amount the
// round takes from it. The count is the product's top five bits, which the rotation computes
// anyway, so it comes without the masking a general rotation would need.
struct Mixed {
  __m256i value;
  __m256i count;
};

inline Mixed Mix(__m256i x) {
  const __m256i odd = _mm256_or_si256(_mm256_add_epi32(x, x), _mm256_set1_epi32(1));
  const __m256i p = _mm256_mullo_epi32(x, odd);
  const __m256i top = _mm256_srli_epi32(p, 27);
  return {_mm256_or_si256(_mm256_slli_epi32(p, 5), top), top};
}

// One encryption round on N groups, before the word rotation (A, B, C, D) = (B, C, D, A), which
// the caller performs by renaming the arguments.
template <int N>
inline void EncryptRound(__m256i* a, const __m256i* b, __m256i* c, const __m256i* d,
                         std::uint32_t ka, std::uint32_t kc) {
  const __m256i vka = _mm256_set1_epi32(static_cast<int>(ka));
  const __m256i vkc = _mm256_set1_epi32(static_cast<int>(kc));
  ForEachGroup<N>([&](auto g) {
    const Mixed t = Mix(b[g]);
    const Mixed u = Mix(d[g]);
    a[g] = _mm256_add_epi32(Rotl(_mm256_xor_si256(a[g], t.value), u.count), vka);
    c[g] = _mm256_add_epi32(Rotl(_mm256_xor_si256(c[g], u.value), t.count), vkc);
  });
}

// One decryption round on N groups, after the word rotation (A, B, C, D) = (D, A, B, C), which
// the caller performs by renaming the arguments.
template <int N>
inline void DecryptRound(__m256i* a, const __m256i* b, __m256i* c, const __m256i* d,
                         std::uint32_t ka, std::uint32_t kc) {
  const __m256i vka = _mm256_set1_epi32(static_cast<int>(ka));
  const __m256i vkc = _mm256_set1_epi32(static_cast<int>(kc));
  ForEachGroup<N>([&](auto g) {
    const Mixed u = Mix(d[g]);
    const Mixed t = Mix(b[g]);
    c[g] = _mm256_xor_si256(Rotr(_mm256_sub_epi32(c[g], vkc), t.count), u.value);
    a[g] = _mm256_xor_si256(Rotr(_mm256_sub_epi32(a[g], vka), u.count), t.value);
  });
}

inline __m256i Add(__m256i x, std::uint32_t k) {
  return _mm256_add_epi32(x, _mm256_set1_epi32(static_cast<int>(k)));
}

inline __m256i Sub(__m256i x, std::uint32_t k) {
  return _mm256_sub_epi32(x, _mm256_set1_epi32(static_cast<int>(k)));
}

// Encrypts N consecutive groups: all of them are loaded before any is stored, so in may equal out.
// Everything it calls is inlined (flatten) so that the per-group arrays live in registers; left to
// itself the optimiser may outline a round and pass the arrays through memory. (These files are
// only built by compilers that take GCC's options, see rc6.cmake.)
template <int N>
__attribute__((flatten)) void EncryptGroups(const std::uint32_t* s, const unsigned char* in,
                                            unsigned char* out) {
  __m256i a[N], b[N], c[N], d[N];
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
  __m256i a[N], b[N], c[N], d[N];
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

// Transforms the leading whole groups with K groups per pass, then smaller passes (K/2, K/4, ...,
// 1 groups) for what is left, and returns the number of blocks done.
template <int K, bool Encrypt>
std::size_t Run(const std::uint32_t* table, const unsigned char* in, unsigned char* out,
                std::size_t blocks) {
  constexpr std::size_t kStep = K * kGroupBlocks;
  std::size_t done = 0;
  for (; blocks - done >= kStep; done += kStep) {
    if (Encrypt) {
      EncryptGroups<K>(table, in + done * kBlockBytes, out + done * kBlockBytes);
    } else {
      DecryptGroups<K>(table, in + done * kBlockBytes, out + done * kBlockBytes);
    }
  }
  if constexpr (K > 1) {
    done += Run<K / 2, Encrypt>(table, in + done * kBlockBytes, out + done * kBlockBytes,
                                blocks - done);
  }
  return done;
}

}  // namespace

bool Avx2KernelBuilt() { return true; }

std::size_t EncryptBlocksAvx2(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks) {
  return Run<kInterleave, true>(table, in, out, blocks);
}

std::size_t DecryptBlocksAvx2(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks) {
  return Run<kInterleave, false>(table, in, out, blocks);
}

}  // namespace rc6
}  // namespace util
}  // namespace vesk
