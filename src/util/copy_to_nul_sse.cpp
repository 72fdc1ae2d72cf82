// CopyToNul with SSE2: the vector copy of copy_to_nul_vector.h in 16-byte vectors; texts below
// 16 bytes take the overlapping-word path.
#include <emmintrin.h>

#include <cstdint>

#include "util/copy_to_nul.h"
#include "util/copy_to_nul_small.h"
#include "util/copy_to_nul_vector.h"

namespace vesk {
namespace util {
namespace {

struct Sse2 {
  using Reg = __m128i;
  static constexpr std::size_t kWidth = 16;
  static Reg Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(char* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static void StoreAligned(char* p, Reg v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
  static Reg Min(Reg a, Reg b) { return _mm_min_epu8(a, b); }
  static std::uint64_t Nuls(Reg v) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
  }
};

}  // namespace

std::size_t CopyToNulSse(char* out, const char* in, std::size_t n) {
  if (n < 16) return small::CopyToNulBelow16(out, in, n);
  return vector_copy::CopyToNul<Sse2>(out, in, n);
}

}  // namespace util
}  // namespace vesk
