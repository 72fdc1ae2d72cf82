// The vector kernels of CopyToNul, written once over a level's primitives. From W bytes on
// (W the vector width; the caller takes shorter texts): up to 2 * W bytes the first and the last
// vector, overlapping; beyond, one unaligned first vector, then stores aligned to W, four vectors
// a round checked for a NUL with one min-reduction, the vector that holds the NUL, and a last
// vector that ends at n. Long texts ask for their source a fixed distance ahead, which keeps the
// loads ahead of the stores from the outer caches (measured: level with the C runtime's memcpy at
// 1 MiB with it, 10 % behind without).
//
// `V` gives, on its register type `V::Reg` of `V::kWidth` bytes: Load(p) (unaligned),
// Store(p, v) (unaligned), StoreAligned(p, v), Min(a, b) (unsigned, per byte) and Nuls(v) (bit k
// set where byte k is NUL).
#pragma once

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

namespace vesk {
namespace util {
namespace vector_copy {
namespace {

constexpr std::size_t kAhead = 2048;
// From this length the rounds prefetch.
constexpr std::size_t kLong = 16 * 1024;

inline std::size_t FirstNul(std::uint64_t nuls) {
  return static_cast<std::size_t>(__builtin_ctzll(nuls));
}

template <class V, bool kPrefetch>
inline std::size_t Rounds(char* out, const char* in, std::size_t i, std::size_t n) {
  constexpr std::size_t W = V::kWidth;
  for (; i + 4 * W <= n; i += 4 * W) {
    if (kPrefetch) {
      for (std::size_t line = 0; line < 4 * W; line += 64) {
        _mm_prefetch(in + i + kAhead + line, _MM_HINT_T0);
      }
    }
    const typename V::Reg a = V::Load(in + i);
    const typename V::Reg b = V::Load(in + i + W);
    const typename V::Reg c = V::Load(in + i + 2 * W);
    const typename V::Reg d = V::Load(in + i + 3 * W);
    if (V::Nuls(V::Min(V::Min(a, b), V::Min(c, d))) != 0) break;
    V::StoreAligned(out + i, a);
    V::StoreAligned(out + i + W, b);
    V::StoreAligned(out + i + 2 * W, c);
    V::StoreAligned(out + i + 3 * W, d);
  }
  return i;
}

// n >= V::kWidth.
template <class V>
std::size_t CopyToNul(char* out, const char* in, std::size_t n) {
  constexpr std::size_t W = V::kWidth;
  typename V::Reg v = V::Load(in);
  if (n <= 2 * W) {
    // The first and the last vector, overlapping where n is less than 2 * W.
    const typename V::Reg last = V::Load(in + n - W);
    V::Store(out, v);
    V::Store(out + n - W, last);
    if (const std::uint64_t z = V::Nuls(v)) return FirstNul(z);
    if (const std::uint64_t z = V::Nuls(last)) return n - W + FirstNul(z);
    return n;
  }
  V::Store(out, v);
  if (const std::uint64_t z = V::Nuls(v)) return FirstNul(z);
  // From here out + i is W-aligned; in[0..i) holds no NUL.
  std::size_t i = W - (reinterpret_cast<std::uintptr_t>(out) & (W - 1));
  i = n >= kLong ? Rounds<V, true>(out, in, i, n) : Rounds<V, false>(out, in, i, n);
  // The vector with a NUL, or what is left below a round.
  for (; i + W <= n; i += W) {
    v = V::Load(in + i);
    V::StoreAligned(out + i, v);
    if (const std::uint64_t z = V::Nuls(v)) return i + FirstNul(z);
  }
  if (i == n) return n;
  // The last vector ends at n; its bytes before i were checked already.
  v = V::Load(in + n - W);
  V::Store(out + n - W, v);
  if (const std::uint64_t z = V::Nuls(v)) return n - W + FirstNul(z);
  return n;
}

}  // namespace
}  // namespace vector_copy
}  // namespace util
}  // namespace vesk
