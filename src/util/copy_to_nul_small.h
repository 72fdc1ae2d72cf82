// Texts of fewer than 16 bytes for the x86 kernels: two overlapping loads of the widest word
// that fits, both stored, with no loop; the index of the first NUL comes from the zero-byte mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vesk {
namespace util {
namespace small {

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

}  // namespace small
}  // namespace util
}  // namespace vesk
