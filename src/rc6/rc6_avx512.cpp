// AVX-512 kernels of the RC6 buffer transforms: 16 blocks per register group, one word of each
// block per 32-bit lane, with the data-dependent rotations done by vprolvd / vprorvd. The round
// skeleton is rc6_kernel.h. Built with AVX-512F enabled for this file only; called only when the
// processor has AVX-512F.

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

#include "rc6/rc6_kernel.h"

namespace vesk {
namespace util {
namespace rc6 {
namespace {

struct Avx512 {
  using Vec = __m512i;
  static constexpr std::size_t kGroupBlocks = 16;
  // Without prefetching, a buffer much larger than the caches runs at about 60% of the speed
  // (waiting mostly for the output lines); with smaller buffers the extra instructions cost a few
  // per cent, so the skeleton prefetches only from kPrefetchFromBlocks on.
  static constexpr bool kPrefetch = true;

  static Vec Set1(std::uint32_t k) { return _mm512_set1_epi32(static_cast<int>(k)); }
  static Vec Add(Vec x, Vec y) { return _mm512_add_epi32(x, y); }
  static Vec Sub(Vec x, Vec y) { return _mm512_sub_epi32(x, y); }
  static Vec Xor(Vec x, Vec y) { return _mm512_xor_si512(x, y); }
  static void Prefetch(const unsigned char* p) {
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
  }

  // Block order inside the registers is permuted (lane l of a holds blocks l, 4+l, 8+l, 12+l),
  // which does not matter as every block is transformed alike; StoreGroup undoes it.
  static void LoadGroup(const unsigned char* p, Vec& a, Vec& b, Vec& c, Vec& d) {
    const Vec r0 = _mm512_loadu_si512(p);
    const Vec r1 = _mm512_loadu_si512(p + 64);
    const Vec r2 = _mm512_loadu_si512(p + 128);
    const Vec r3 = _mm512_loadu_si512(p + 192);
    const Vec t0 = _mm512_unpacklo_epi32(r0, r1);
    const Vec t1 = _mm512_unpackhi_epi32(r0, r1);
    const Vec t2 = _mm512_unpacklo_epi32(r2, r3);
    const Vec t3 = _mm512_unpackhi_epi32(r2, r3);
    a = _mm512_unpacklo_epi64(t0, t2);
    b = _mm512_unpackhi_epi64(t0, t2);
    c = _mm512_unpacklo_epi64(t1, t3);
    d = _mm512_unpackhi_epi64(t1, t3);
  }

  static void StoreGroup(unsigned char* p, Vec a, Vec b, Vec c, Vec d) {
    const Vec t0 = _mm512_unpacklo_epi32(a, b);
    const Vec t1 = _mm512_unpackhi_epi32(a, b);
    const Vec t2 = _mm512_unpacklo_epi32(c, d);
    const Vec t3 = _mm512_unpackhi_epi32(c, d);
    _mm512_storeu_si512(p, _mm512_unpacklo_epi64(t0, t2));
    _mm512_storeu_si512(p + 64, _mm512_unpackhi_epi64(t0, t2));
    _mm512_storeu_si512(p + 128, _mm512_unpacklo_epi64(t1, t3));
    _mm512_storeu_si512(p + 192, _mm512_unpackhi_epi64(t1, t3));
  }

  // vprolvd / vprorvd take the count modulo 32 themselves, so the value is its own count.
  struct Mixed {
    Vec value;
    Vec count;
  };

  static Mixed Mix(Vec x) {
    const Vec odd = _mm512_or_si512(_mm512_add_epi32(x, x), _mm512_set1_epi32(1));
    const Vec v = _mm512_rol_epi32(_mm512_mullo_epi32(x, odd), 5);
    return {v, v};
  }

  static Vec Rotl(Vec x, Vec k) { return _mm512_rolv_epi32(x, k); }
  static Vec Rotr(Vec x, Vec k) { return _mm512_rorv_epi32(x, k); }
};

}  // namespace

bool Avx512KernelBuilt() { return true; }

std::size_t EncryptBlocksAvx512(const std::uint32_t* table, const unsigned char* in,
                                unsigned char* out, std::size_t blocks) {
  return RunKernel<Avx512, true>(table, in, out, blocks);
}

std::size_t DecryptBlocksAvx512(const std::uint32_t* table, const unsigned char* in,
                                unsigned char* out, std::size_t blocks) {
  return RunKernel<Avx512, false>(table, in, out, blocks);
}

}  // namespace rc6
}  // namespace util
}  // namespace vesk
