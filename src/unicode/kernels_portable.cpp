// Portable kernels: plain C++ over 64-bit words. They take runs of ASCII (and of non-surrogate
// BMP units between UTF-16 and UTF-32) and stop at the first unit that is anything else, which
// the scalar core then takes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace {

constexpr std::uint64_t kHigh8 = 0x8080808080808080ull;
constexpr std::uint64_t kHigh16 = 0xFF80FF80FF80FF80ull;

inline std::uint64_t Load64(const void* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// UTF-8 to UTF-32 only: from UTF-8 to UTF-16 the scalar core takes ASCII eight bytes at a time
// itself, and this kernel would add only its calls.
void Utf8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF8* s = source;
  VeskUTF32* d = target;
  while (se - s >= 8 && de - d >= 8 && (Load64(s) & kHigh8) == 0) {
    for (int i = 0; i < 8; ++i) d[i] = s[i];
    s += 8;
    d += 8;
  }
  while (s < se && d < de && *s < 0x80) *d++ = *s++;
  source = s;
  target = d;
}

void Utf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF16* s = source;
  VeskUTF8* d = target;
  while (se - s >= 4 && de - d >= 4 && (Load64(s) & kHigh16) == 0) {
    for (int i = 0; i < 4; ++i) d[i] = static_cast<VeskUTF8>(s[i]);
    s += 4;
    d += 4;
  }
  while (s < se && d < de && *s < 0x80) *d++ = static_cast<VeskUTF8>(*s++);
  source = s;
  target = d;
}

void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF32* s = source;
  VeskUTF8* d = target;
  while (s < se && d < de && *s < 0x80) *d++ = static_cast<VeskUTF8>(*s++);
  source = s;
  target = d;
}

// Surrogate tests on four 16-bit lanes at once: a lane holds the top five bits of a unit (bits
// 11..15) xor those of D800, so it is zero exactly for a surrogate. Such a lane shifted down by
// one and added to 7C00 reaches bit 15 exactly when it is not zero, without a carry into the
// next lane.
constexpr std::uint64_t kTop5 = 0xF800F800F800F800ull;
constexpr std::uint64_t kSurrogate16 = 0xD800D800D800D800ull;
constexpr std::uint64_t kBit15 = 0x8000800080008000ull;

inline std::uint64_t NonZeroLanes16(std::uint64_t x) {
  return ((x >> 1) + 0x7C007C007C007C00ull) & kBit15;
}

// Units outside the surrogate range D800..DFFF (for UTF-32, also at most FFFF) pass unchanged,
// eight at a time while eight such units follow, then one at a time.
void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  for (std::ptrdiff_t n = std::min(se - s, de - d) / 8; n > 0; --n) {
    const std::uint64_t x = (Load64(s) & kTop5) ^ kSurrogate16;
    const std::uint64_t y = (Load64(s + 4) & kTop5) ^ kSurrogate16;
    if ((NonZeroLanes16(x) & NonZeroLanes16(y)) != kBit15) break;
    for (int i = 0; i < 8; ++i) d[i] = s[i];
    s += 8;
    d += 8;
  }
  while (s < se && d < de && static_cast<std::uint16_t>(*s - 0xD800u) >= 0x800u) *d++ = *s++;
  source = s;
  target = d;
}

void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  // Eight units in four words: all at most FFFF, and their top five bits, each pair of words'
  // moved together into one word of four 16-bit lanes.
  constexpr std::uint64_t kAboveBmp = 0xFFFF0000FFFF0000ull;
  constexpr std::uint64_t kTop5Low = 0x0000F8000000F800ull;
  for (std::ptrdiff_t n = std::min(se - s, de - d) / 8; n > 0; --n) {
    const std::uint64_t w0 = Load64(s), w1 = Load64(s + 2), w2 = Load64(s + 4), w3 = Load64(s + 6);
    const std::uint64_t x = ((w0 & kTop5Low) | (w1 & kTop5Low) << 16) ^ kSurrogate16;
    const std::uint64_t y = ((w2 & kTop5Low) | (w3 & kTop5Low) << 16) ^ kSurrogate16;
    if (((w0 | w1 | w2 | w3) & kAboveBmp) != 0 ||
        (NonZeroLanes16(x) & NonZeroLanes16(y)) != kBit15) {
      break;
    }
    for (int i = 0; i < 8; ++i) d[i] = static_cast<VeskUTF16>(s[i]);
    s += 8;
    d += 8;
  }
  while (s < se && d < de && *s <= 0xFFFF && *s - 0xD800u >= 0x800u) {
    *d++ = static_cast<VeskUTF16>(*s++);
  }
  source = s;
  target = d;
}

constexpr Kernels kPortable = {nullptr, Utf8To32, Utf16To8, Utf16To32, Utf32To8, Utf32To16};

}  // namespace

const Kernels* PortableKernels() { return &kPortable; }

}  // namespace unicode
}  // namespace vesk
