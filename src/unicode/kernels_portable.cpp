// Portable kernels: plain C++, eight bytes at a time where the source is UTF-8 or the target is
// UTF-8, one unit at a time for the UTF-16 / UTF-32 pairs. They take runs of ASCII (and of
// non-surrogate BMP units between UTF-16 and UTF-32) and stop at the first unit that is
// anything else, which the scalar core then takes.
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

template <class D>
void AsciiFrom8(const VeskUTF8*& source, const VeskUTF8* se, D*& target, D* de) {
  const VeskUTF8* s = source;
  D* d = target;
  while (se - s >= 8 && de - d >= 8 && (Load64(s) & kHigh8) == 0) {
    for (int i = 0; i < 8; ++i) d[i] = static_cast<D>(s[i]);
    s += 8;
    d += 8;
  }
  while (s < se && d < de && *s < 0x80) *d++ = static_cast<D>(*s++);
  source = s;
  target = d;
}

void Utf8To16(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF16*& d, VeskUTF16* de) {
  AsciiFrom8(s, se, d, de);
}

void Utf8To32(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF32*& d, VeskUTF32* de) {
  AsciiFrom8(s, se, d, de);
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

// Units outside the surrogate range D800..DFFF (for UTF-32, also at most FFFF) pass unchanged.
void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  while (s < se && d < de && static_cast<std::uint16_t>(*s - 0xD800u) >= 0x800u) *d++ = *s++;
  source = s;
  target = d;
}

void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  while (s < se && d < de && *s <= 0xFFFF && *s - 0xD800u >= 0x800u) {
    *d++ = static_cast<VeskUTF16>(*s++);
  }
  source = s;
  target = d;
}

constexpr Kernels kPortable = {Utf8To16, Utf8To32, Utf16To8, Utf16To32, Utf32To8, Utf32To16};

}  // namespace

const Kernels* PortableKernels() { return &kPortable; }

}  // namespace unicode
}  // namespace vesk
