// CopyToNul with AVX2: the vector copy of copy_to_nul_vector.h in 32-byte vectors; texts below
// 32 bytes take two overlapping 16-byte vectors or the overlapping-word path.
#include <immintrin.h>

#include <cstdint>

#include "util/copy_to_nul.h"
#include "util/copy_to_nul_small.h"
#include "util/copy_to_nul_vector.h"

namespace vesk {
namespace util {
namespace {

struct Avx2 {
  using Reg = __m256i;
  static constexpr std::size_t kWidth = 32;
  static Reg Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(char* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static void StoreAligned(char* p, Reg v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
  static Reg Min(Reg a, Reg b) { return _mm256_min_epu8(a, b); }
  static std::uint64_t Nuls(Reg v) {
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
  }
};

// 16 <= n < 32.
inline std::size_t Below32(char* out, const char* in, std::size_t n) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), b);
  const __m128i zero = _mm_setzero_si128();
  if (const unsigned z = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)))) {
    return static_cast<std::size_t>(__builtin_ctz(z));
  }
  if (const unsigned z = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)))) {
    return n - 16 + static_cast<std::size_t>(__builtin_ctz(z));
  }
  return n;
}

}  // namespace

std::size_t CopyToNulAvx2(char* out, const char* in, std::size_t n) {
  if (n < 32) return n < 16 ? small::CopyToNulBelow16(out, in, n) : Below32(out, in, n);
  return vector_copy::CopyToNul<Avx2>(out, in, n);
}

}  // namespace util
}  // namespace vesk
