// NEON kernels (AArch64 Advanced SIMD): ASCII runs in all six directions and runs of BMP units
// outside the surrogates between UTF-16 and UTF-32, in blocks of sixteen units (eight where both
// sides are UTF-16 / UTF-32). A step loads only a whole block before the source end, stores only
// before the target end, and takes a block only when every unit of it passes; the first block
// that does not is left, whole, to the scalar core. Nothing is written after the returned cursor.
#include <arm_neon.h>

#include <cstdint>
#include <cstring>

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "lane 0 is the unit at the lowest address");

// Loads and stores of whole registers through memcpy: VeskUTF16 is char16_t in C++, which the
// intrinsics' uint16_t pointers may not alias. The compiler makes each one a single ldr / str.
template <class V, class T>
inline V Load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T, class V>
inline void Store(T* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// Every unit below 80 (the largest of all lanes, so one across-vector step decides the block).
inline bool Ascii8(uint8x16_t v) { return vmaxvq_u8(v) < 0x80; }
inline bool Ascii16(uint16x8_t v) { return vmaxvq_u16(v) < 0x80; }
inline bool Ascii32(uint32x4_t v) { return vmaxvq_u32(v) < 0x80; }

// No unit of the block in D800..DFFF.
inline bool NoSurrogate16(uint16x8_t v) {
  const uint16x8_t s = vceqq_u16(vandq_u16(v, vdupq_n_u16(0xF800)), vdupq_n_u16(0xD800));
  return vmaxvq_u16(s) == 0;
}

void Utf8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF8* s = source;
  VeskUTF16* d = target;
  while (se - s >= 16 && de - d >= 16) {
    const uint8x16_t v = Load<uint8x16_t>(s);
    if (!Ascii8(v)) break;
    Store(d, vmovl_u8(vget_low_u8(v)));
    Store(d + 8, vmovl_high_u8(v));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF8* s = source;
  VeskUTF32* d = target;
  while (se - s >= 16 && de - d >= 16) {
    const uint8x16_t v = Load<uint8x16_t>(s);
    if (!Ascii8(v)) break;
    const uint16x8_t lo = vmovl_u8(vget_low_u8(v));
    const uint16x8_t hi = vmovl_high_u8(v);
    Store(d, vmovl_u16(vget_low_u16(lo)));
    Store(d + 4, vmovl_high_u16(lo));
    Store(d + 8, vmovl_u16(vget_low_u16(hi)));
    Store(d + 12, vmovl_high_u16(hi));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF16* s = source;
  VeskUTF8* d = target;
  while (se - s >= 16 && de - d >= 16) {
    const uint16x8_t a = Load<uint16x8_t>(s);
    const uint16x8_t b = Load<uint16x8_t>(s + 8);
    if (!Ascii16(vorrq_u16(a, b))) break;
    Store(d, vcombine_u8(vmovn_u16(a), vmovn_u16(b)));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target, VeskUTF32* de) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  while (se - s >= 8 && de - d >= 8) {
    const uint16x8_t a = Load<uint16x8_t>(s);
    if (!NoSurrogate16(a)) break;
    Store(d, vmovl_u16(vget_low_u16(a)));
    Store(d + 4, vmovl_high_u16(a));
    s += 8;
    d += 8;
  }
  source = s;
  target = d;
}

void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target, VeskUTF8* de) {
  const VeskUTF32* s = source;
  VeskUTF8* d = target;
  while (se - s >= 16 && de - d >= 16) {
    const uint32x4_t a = Load<uint32x4_t>(s);
    const uint32x4_t b = Load<uint32x4_t>(s + 4);
    const uint32x4_t c = Load<uint32x4_t>(s + 8);
    const uint32x4_t e = Load<uint32x4_t>(s + 12);
    if (!Ascii32(vorrq_u32(vorrq_u32(a, b), vorrq_u32(c, e)))) break;
    const uint16x8_t ab = vcombine_u16(vmovn_u32(a), vmovn_u32(b));
    const uint16x8_t ce = vcombine_u16(vmovn_u32(c), vmovn_u32(e));
    Store(d, vcombine_u8(vmovn_u16(ab), vmovn_u16(ce)));
    s += 16;
    d += 16;
  }
  source = s;
  target = d;
}

void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target, VeskUTF16* de) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  while (se - s >= 8 && de - d >= 8) {
    const uint32x4_t a = Load<uint32x4_t>(s);
    const uint32x4_t b = Load<uint32x4_t>(s + 4);
    // Every unit at most FFFF (then the narrowing keeps it whole) and outside D800..DFFF.
    if (vmaxvq_u32(vorrq_u32(a, b)) > 0xFFFF) break;
    const uint16x8_t v = vcombine_u16(vmovn_u32(a), vmovn_u32(b));
    if (!NoSurrogate16(v)) break;
    Store(d, v);
    s += 8;
    d += 8;
  }
  source = s;
  target = d;
}

constexpr Kernels kNeon = {Utf8To16, Utf8To32, Utf16To8, Utf16To32, Utf32To8, Utf32To16};

}  // namespace

const Kernels* NeonKernels() { return &kNeon; }

}  // namespace unicode
}  // namespace vesk
