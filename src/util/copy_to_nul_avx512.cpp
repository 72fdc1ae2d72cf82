// CopyToNul with AVX-512 (foundation and byte forms): 64 bytes a vector, four a round, stores
// aligned to the cache line after the first vector; texts up to 64 bytes take one masked load
// and store, which touch no byte outside [0, n). Long texts ask for their source a fixed
// distance ahead.
#include <immintrin.h>

#include <cstdint>

#include "util/copy_to_nul.h"

namespace vesk {
namespace util {
namespace {

constexpr std::size_t kAhead = 2048;
// From this length the rounds prefetch.
constexpr std::size_t kLong = 16 * 1024;

inline std::uint64_t Nuls(__m512i v) { return _mm512_testn_epi8_mask(v, v); }

inline __m512i Load(const char* p) { return _mm512_loadu_si512(p); }

template <bool kPrefetch>
inline std::size_t Rounds(char* out, const char* in, std::size_t i, std::size_t n) {
  for (; i + 256 <= n; i += 256) {
    if (kPrefetch) {
      _mm_prefetch(in + i + kAhead, _MM_HINT_T0);
      _mm_prefetch(in + i + kAhead + 64, _MM_HINT_T0);
      _mm_prefetch(in + i + kAhead + 128, _MM_HINT_T0);
      _mm_prefetch(in + i + kAhead + 192, _MM_HINT_T0);
    }
    const __m512i a = Load(in + i);
    const __m512i b = Load(in + i + 64);
    const __m512i c = Load(in + i + 128);
    const __m512i d = Load(in + i + 192);
    const __m512i m = _mm512_min_epu8(_mm512_min_epu8(a, b), _mm512_min_epu8(c, d));
    if (Nuls(m) != 0) break;
    _mm512_store_si512(out + i, a);
    _mm512_store_si512(out + i + 64, b);
    _mm512_store_si512(out + i + 128, c);
    _mm512_store_si512(out + i + 192, d);
  }
  return i;
}

}  // namespace

std::size_t CopyToNulAvx512(char* out, const char* in, std::size_t n) {
  if (n <= 64) {
    const __mmask64 live = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    const __m512i v = _mm512_maskz_loadu_epi8(live, in);
    _mm512_mask_storeu_epi8(out, live, v);
    const std::uint64_t z = _mm512_mask_testn_epi8_mask(live, v, v);
    return z != 0 ? static_cast<std::size_t>(__builtin_ctzll(z)) : n;
  }
  __m512i v = Load(in);
  _mm512_storeu_si512(out, v);
  if (const std::uint64_t z = Nuls(v)) return static_cast<std::size_t>(__builtin_ctzll(z));
  // From here out + i starts a cache line; in[0..i) holds no NUL.
  std::size_t i = 64 - (reinterpret_cast<std::uintptr_t>(out) & 63);
  i = n >= kLong ? Rounds<true>(out, in, i, n) : Rounds<false>(out, in, i, n);
  // The vector with a NUL, or what is left below a round.
  for (; i + 64 <= n; i += 64) {
    v = Load(in + i);
    _mm512_store_si512(out + i, v);
    if (const std::uint64_t z = Nuls(v)) return i + static_cast<std::size_t>(__builtin_ctzll(z));
  }
  if (i == n) return n;
  // The last vector ends at n; its bytes before i were checked already.
  v = Load(in + n - 64);
  _mm512_storeu_si512(out + n - 64, v);
  if (const std::uint64_t z = Nuls(v)) return n - 64 + static_cast<std::size_t>(__builtin_ctzll(z));
  return n;
}

}  // namespace util
}  // namespace vesk
