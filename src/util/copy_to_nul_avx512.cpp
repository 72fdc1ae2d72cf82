// CopyToNul with AVX-512 (foundation and byte forms): the vector copy of copy_to_nul_vector.h in
// 64-byte vectors, so aligned stores start cache lines; texts up to 64 bytes take one masked load
// and store, which touch no byte outside [0, n).
#include <immintrin.h>

#include <cstdint>

#include "util/copy_to_nul.h"
#include "util/copy_to_nul_vector.h"

namespace vesk {
namespace util {
namespace {

struct Avx512 {
  using Reg = __m512i;
  static constexpr std::size_t kWidth = 64;
  static Reg Load(const char* p) { return _mm512_loadu_si512(p); }
  static void Store(char* p, Reg v) { _mm512_storeu_si512(p, v); }
  static void StoreAligned(char* p, Reg v) { _mm512_store_si512(p, v); }
  static Reg Min(Reg a, Reg b) { return _mm512_min_epu8(a, b); }
  static std::uint64_t Nuls(Reg v) { return _mm512_testn_epi8_mask(v, v); }
};

}  // namespace

std::size_t CopyToNulAvx512(char* out, const char* in, std::size_t n) {
  if (n <= 64) {
    const __mmask64 live = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    const __m512i v = _mm512_maskz_loadu_epi8(live, in);
    _mm512_mask_storeu_epi8(out, live, v);
    const std::uint64_t z = _mm512_mask_testn_epi8_mask(live, v, v);
    return z != 0 ? static_cast<std::size_t>(__builtin_ctzll(z)) : n;
  }
  return vector_copy::CopyToNul<Avx512>(out, in, n);
}

}  // namespace util
}  // namespace vesk
