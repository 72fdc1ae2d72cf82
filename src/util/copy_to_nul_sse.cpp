// CopyToNul with SSE2: 16 bytes a vector, four a round, stores aligned to 16 after the first
// vector; texts below 16 bytes take the overlapping-word path. Long texts ask for their source
// a fixed distance ahead, which keeps the loads ahead of the stores from the outer caches.
#include <emmintrin.h>

#include <cstdint>

#include "util/copy_to_nul.h"
#include "util/copy_to_nul_small.h"

namespace vesk {
namespace util {
namespace {

constexpr std::size_t kAhead = 2048;
// From this length the rounds prefetch.
constexpr std::size_t kLong = 16 * 1024;

inline unsigned Nuls(__m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

template <bool kPrefetch>
inline std::size_t Rounds(char* out, const char* in, std::size_t i, std::size_t n) {
  for (; i + 64 <= n; i += 64) {
    if (kPrefetch) _mm_prefetch(in + i + kAhead, _MM_HINT_T0);
    const __m128i a = Load(in + i);
    const __m128i b = Load(in + i + 16);
    const __m128i c = Load(in + i + 32);
    const __m128i d = Load(in + i + 48);
    const __m128i m = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
    if (Nuls(m) != 0) break;
    _mm_store_si128(reinterpret_cast<__m128i*>(out + i), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(out + i + 16), b);
    _mm_store_si128(reinterpret_cast<__m128i*>(out + i + 32), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(out + i + 48), d);
  }
  return i;
}

}  // namespace

std::size_t CopyToNulSse(char* out, const char* in, std::size_t n) {
  if (n < 16) return small::CopyToNulBelow16(out, in, n);
  __m128i v = Load(in);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  if (const unsigned z = Nuls(v)) return static_cast<std::size_t>(__builtin_ctz(z));
  // From here out + i is 16-aligned; in[0..i) holds no NUL.
  std::size_t i = 16 - (reinterpret_cast<std::uintptr_t>(out) & 15);
  i = n >= kLong ? Rounds<true>(out, in, i, n) : Rounds<false>(out, in, i, n);
  // The vector with a NUL, or what is left below a round.
  for (; i + 16 <= n; i += 16) {
    v = Load(in + i);
    _mm_store_si128(reinterpret_cast<__m128i*>(out + i), v);
    if (const unsigned z = Nuls(v)) return i + static_cast<std::size_t>(__builtin_ctz(z));
  }
  if (i == n) return n;
  // The last vector ends at n; its bytes before i were checked already.
  v = Load(in + n - 16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), v);
  if (const unsigned z = Nuls(v)) return n - 16 + static_cast<std::size_t>(__builtin_ctz(z));
  return n;
}

}  // namespace util
}  // namespace vesk
