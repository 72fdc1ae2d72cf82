// CopyToNul with AVX2: the vector copy of copy_to_nul_vector.h in 32-byte vectors; shorter texts
// take the overlapping 16-byte vectors or words of copy_to_nul_small.h.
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

}  // namespace

std::size_t CopyToNulAvx2(char* out, const char* in, std::size_t n) {
  if (n < 32) return small::CopyToNulShort(out, in, n);
  return vector_copy::CopyToNul<Avx2>(out, in, n);
}

}  // namespace util
}  // namespace vesk
