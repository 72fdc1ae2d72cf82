// CopyToNul with AVX2: 32 bytes a vector, four a round, stores aligned to 32 after the first
// vector; texts below 32 bytes take two overlapping 16-byte vectors or the overlapping-word path.
// Long texts ask for their source a fixed distance ahead (measured: level with the C runtime's
// memcpy at 1 MiB with it, 10 % behind without).
#include <immintrin.h>

#include <cstdint>

#include "util/copy_to_nul.h"
#include "util/copy_to_nul_small.h"

namespace vesk {
namespace util {
namespace {

constexpr std::size_t kAhead = 2048;
// From this length the rounds prefetch.
constexpr std::size_t kLong = 16 * 1024;

inline unsigned Nuls(__m256i v) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
}

inline __m256i Load(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void StoreAligned(char* p, __m256i v) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

template <bool kPrefetch>
inline std::size_t Rounds(char* out, const char* in, std::size_t i, std::size_t n) {
  for (; i + 128 <= n; i += 128) {
    if (kPrefetch) {
      _mm_prefetch(in + i + kAhead, _MM_HINT_T0);
      _mm_prefetch(in + i + kAhead + 64, _MM_HINT_T0);
    }
    const __m256i a = Load(in + i);
    const __m256i b = Load(in + i + 32);
    const __m256i c = Load(in + i + 64);
    const __m256i d = Load(in + i + 96);
    const __m256i m = _mm256_min_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(c, d));
    if (Nuls(m) != 0) break;
    StoreAligned(out + i, a);
    StoreAligned(out + i + 32, b);
    StoreAligned(out + i + 64, c);
    StoreAligned(out + i + 96, d);
  }
  return i;
}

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
  __m256i v = Load(in);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
  if (const unsigned z = Nuls(v)) return static_cast<std::size_t>(__builtin_ctz(z));
  // From here out + i is 32-aligned; in[0..i) holds no NUL.
  std::size_t i = 32 - (reinterpret_cast<std::uintptr_t>(out) & 31);
  i = n >= kLong ? Rounds<true>(out, in, i, n) : Rounds<false>(out, in, i, n);
  // The vector with a NUL, or what is left below a round.
  for (; i + 32 <= n; i += 32) {
    v = Load(in + i);
    StoreAligned(out + i, v);
    if (const unsigned z = Nuls(v)) return i + static_cast<std::size_t>(__builtin_ctz(z));
  }
  if (i == n) return n;
  // The last vector ends at n; its bytes before i were checked already.
  v = Load(in + n - 32);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n - 32), v);
  if (const unsigned z = Nuls(v)) return n - 32 + static_cast<std::size_t>(__builtin_ctz(z));
  return n;
}

}  // namespace util
}  // namespace vesk
