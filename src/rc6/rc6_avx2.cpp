// AVX2 kernels of the RC6 buffer transforms: 8 blocks per register group, one word of each block
// per 32-bit lane. AVX2 has no rotate instruction, so the data-dependent rotations are built from
// the per-lane variable shifts vpsllvd / vpsrlvd. The round skeleton is rc6_kernel.h. Built with
// AVX2 enabled for this file only; called only when the processor has AVX2.
#include <immintrin.h>

#include "rc6/rc6_kernel.h"

namespace vesk {
namespace util {
namespace rc6 {
namespace {

struct Avx2 {
  using Vec = __m256i;
  static constexpr std::size_t kGroupBlocks = 8;
  static constexpr bool kPrefetch = false;

  static Vec Set1(std::uint32_t k) { return _mm256_set1_epi32(static_cast<int>(k)); }
  static Vec Add(Vec x, Vec y) { return _mm256_add_epi32(x, y); }
  static Vec Sub(Vec x, Vec y) { return _mm256_sub_epi32(x, y); }
  static Vec Xor(Vec x, Vec y) { return _mm256_xor_si256(x, y); }

  // Block order inside the registers is permuted (each 128-bit half holds every other block),
  // which does not matter as every block is transformed alike; StoreGroup undoes it.
  static void LoadGroup(const unsigned char* p, Vec& a, Vec& b, Vec& c, Vec& d) {
    const Vec r0 = _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    const Vec r1 = _mm256_loadu_si256(reinterpret_cast<const Vec*>(p + 32));
    const Vec r2 = _mm256_loadu_si256(reinterpret_cast<const Vec*>(p + 64));
    const Vec r3 = _mm256_loadu_si256(reinterpret_cast<const Vec*>(p + 96));
    const Vec t0 = _mm256_unpacklo_epi32(r0, r1);
    const Vec t1 = _mm256_unpackhi_epi32(r0, r1);
    const Vec t2 = _mm256_unpacklo_epi32(r2, r3);
    const Vec t3 = _mm256_unpackhi_epi32(r2, r3);
    a = _mm256_unpacklo_epi64(t0, t2);
    b = _mm256_unpackhi_epi64(t0, t2);
    c = _mm256_unpacklo_epi64(t1, t3);
    d = _mm256_unpackhi_epi64(t1, t3);
  }

  static void StoreGroup(unsigned char* p, Vec a, Vec b, Vec c, Vec d) {
    const Vec t0 = _mm256_unpacklo_epi32(a, b);
    const Vec t1 = _mm256_unpackhi_epi32(a, b);
    const Vec t2 = _mm256_unpacklo_epi32(c, d);
    const Vec t3 = _mm256_unpackhi_epi32(c, d);
    _mm256_storeu_si256(reinterpret_cast<Vec*>(p), _mm256_unpacklo_epi64(t0, t2));
    _mm256_storeu_si256(reinterpret_cast<Vec*>(p + 32), _mm256_unpackhi_epi64(t0, t2));
    _mm256_storeu_si256(reinterpret_cast<Vec*>(p + 64), _mm256_unpacklo_epi64(t1, t3));
    _mm256_storeu_si256(reinterpret_cast<Vec*>(p + 96), _mm256_unpackhi_epi64(t1, t3));
  }

  // The rotation count is the product's top five bits, which the rotation by 5 computes anyway,
  // so it comes without the masking a general rotation would need.
  struct Mixed {
    Vec value;
    Vec count;
  };

  static Mixed Mix(Vec x) {
    const Vec odd = _mm256_or_si256(_mm256_add_epi32(x, x), _mm256_set1_epi32(1));
    const Vec p = _mm256_mullo_epi32(x, odd);
    const Vec top = _mm256_srli_epi32(p, 27);
    return {_mm256_or_si256(_mm256_slli_epi32(p, 5), top), top};
  }

  // Rotations by k in each lane, where every lane of k is 0 to 31. A shift count of 32 gives 0,
  // which makes a rotation by 0 come out right.
  static Vec Rotl(Vec x, Vec k) {
    return _mm256_or_si256(_mm256_sllv_epi32(x, k),
                           _mm256_srlv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), k)));
  }

  static Vec Rotr(Vec x, Vec k) {
    return _mm256_or_si256(_mm256_srlv_epi32(x, k),
                           _mm256_sllv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), k)));
  }
};

}  // namespace

bool Avx2KernelBuilt() { return true; }

std::size_t EncryptBlocksAvx2(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks) {
  return RunKernel<Avx2, true>(table, in, out, blocks);
}

std::size_t DecryptBlocksAvx2(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks) {
  return RunKernel<Avx2, false>(table, in, out, blocks);
}

}  // namespace rc6
}  // namespace util
}  // namespace vesk
