// Short texts (up to 64 bytes with SSE2, which every x86-64 target has; up to 32 bytes in words
// elsewhere): overlapping loads of the widest word or vector that fits, all stored, with no loop;
// the index of the first NUL comes from the zero-byte masks. CopyToNul runs it inline at every
// level before any dispatch; the x86 kernels take their shortest texts with it too.
// Internal linkage: the kernels' files include it too, built with other instruction sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {
namespace util {
namespace small {
namespace {

// Bit 7 of each byte that is 0 in w, and no other bit below the lowest such byte, so the first
// zero byte (in memory order, little-endian) is the lowest set bit divided by 8.
template <typename W>
inline W ZeroBytes(W w) {
  constexpr W kOnes = static_cast<W>(~W{0}) / 0xFF;
  return (w - kOnes) & ~w & static_cast<W>(kOnes * 0x80u);
}

template <typename W>
inline std::size_t FirstZeroByte(W zeros) {
  const int bit = sizeof(W) == 8 ? __builtin_ctzll(static_cast<unsigned long long>(zeros))
                                 : __builtin_ctz(static_cast<unsigned>(zeros));
  return static_cast<std::size_t>(bit) / 8;
}

// sizeof(W) <= n <= 2 * sizeof(W): the first and the last word, overlapping where n is less.
template <typename W>
inline std::size_t CopyTwoWords(char* out, const char* in, std::size_t n) {
  W a, b;
  std::memcpy(&a, in, sizeof a);
  std::memcpy(&b, in + n - sizeof b, sizeof b);
  std::memcpy(out, &a, sizeof a);
  std::memcpy(out + n - sizeof b, &b, sizeof b);
  if (const W z = ZeroBytes(a)) return FirstZeroByte(z);
  if (const W z = ZeroBytes(b)) return n - sizeof b + FirstZeroByte(z);
  return n;
}

// n < 16.
inline std::size_t CopyToNulBelow16(char* out, const char* in, std::size_t n) {
  if (n >= 8) return CopyTwoWords<std::uint64_t>(out, in, n);
  if (n >= 4) return CopyTwoWords<std::uint32_t>(out, in, n);
  std::size_t i = 0;
  for (; i < n && in[i] != '\0'; ++i) out[i] = in[i];
  return i;
}

// size <= n <= 2 * size: copy(out, in, size) of the first and then of the last size bytes, the
// second only when the first found no NUL (its bytes that the first covered too are no NUL, so a
// NUL it finds is the first one).
template <std::size_t kSize, typename Copy>
inline std::size_t FirstAndLast(char* out, const char* in, std::size_t n, Copy copy) {
  const std::size_t k = copy(out, in, kSize);
  if (k < kSize) return k;
  return n - kSize + copy(out + n - kSize, in + n - kSize, kSize);
}

#if defined(__SSE2__)
// Up to this length CopyToNul copies in place.
constexpr std::size_t kInlineCopy = 64;

// 16 <= n <= 32: the first and the last 16 bytes.
inline std::size_t CopyToNul16To32(char* out, const char* in, std::size_t n) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), b);
  const __m128i zero = _mm_setzero_si128();
  const unsigned za = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)));
  const unsigned zb = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)));
  // One mask with b's bits above a's: its lowest bit is the first NUL, since b's bits for the
  // bytes that a covers too are a's.
  const std::uint64_t z = za | (static_cast<std::uint64_t>(zb) << (n - 16));
  return z != 0 ? static_cast<std::size_t>(__builtin_ctzll(z)) : n;
}

// n <= kInlineCopy.
inline std::size_t CopyToNulShort(char* out, const char* in, std::size_t n) {
  if (n > 32) return FirstAndLast<32>(out, in, n, &CopyToNul16To32);
  return n >= 16 ? CopyToNul16To32(out, in, n) : CopyToNulBelow16(out, in, n);
}
#else
constexpr std::size_t kInlineCopy = 32;

// n <= kInlineCopy.
inline std::size_t CopyToNulShort(char* out, const char* in, std::size_t n) {
  if (n >= 16) return FirstAndLast<16>(out, in, n, &CopyTwoWords<std::uint64_t>);
  return CopyToNulBelow16(out, in, n);
}
#endif

}  // namespace
}  // namespace small
}  // namespace util
}  // namespace vesk
