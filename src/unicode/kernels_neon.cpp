// NEON kernels (AArch64 Advanced SIMD): the run kernels of runs128.h over NEON primitives. ASCII
// runs in all six directions and runs of BMP units outside the surrogates between UTF-16 and
// UTF-32; a block that is anything else is left, whole, to the scalar core.
#include <arm_neon.h>

#include <cstdint>
#include <cstring>

#include "unicode/convert_internal.h"
#include "unicode/runs128.h"

namespace vesk {
namespace unicode {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "lane 0 is the unit at the lowest address");

// Registers are kept as bytes and reinterpreted per lane width, which costs no instruction.
struct Neon {
  using Reg = uint8x16_t;

  // Loads and stores through memcpy: VeskUTF16 is char16_t in C++, which the intrinsics'
  // uint16_t pointers may not alias. The compiler makes each one a single ldr / str.
  static Reg Load(const void* p) {
    Reg v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(void* p, Reg v) { std::memcpy(p, &v, sizeof v); }
  static Reg Or(Reg a, Reg b) { return vorrq_u8(a, b); }

  // Every lane below 80: the largest lane decides, in one across-vector step.
  static bool Ascii8(Reg v) { return vmaxvq_u8(v) < 0x80; }
  static bool Ascii16(Reg v) { return vmaxvq_u16(U16(v)) < 0x80; }
  static bool Ascii32(Reg v) { return vmaxvq_u32(U32(v)) < 0x80; }
  static bool NoSurrogate16(Reg v) {
    const uint16x8_t s = vceqq_u16(vandq_u16(U16(v), vdupq_n_u16(0xF800)), vdupq_n_u16(0xD800));
    return vmaxvq_u16(s) == 0;
  }
  // At most FFFF (then the narrowing keeps each lane whole) and outside D800..DFFF.
  static bool Bmp32(Reg a, Reg b) {
    return vmaxvq_u32(U32(vorrq_u8(a, b))) <= 0xFFFF && NoSurrogate16(Narrow32To16(a, b));
  }

  static Reg Widen8To16Lo(Reg v) { return vreinterpretq_u8_u16(vmovl_u8(vget_low_u8(v))); }
  static Reg Widen8To16Hi(Reg v) { return vreinterpretq_u8_u16(vmovl_high_u8(v)); }
  static Reg Widen16To32Lo(Reg v) { return vreinterpretq_u8_u32(vmovl_u16(vget_low_u16(U16(v)))); }
  static Reg Widen16To32Hi(Reg v) { return vreinterpretq_u8_u32(vmovl_high_u16(U16(v))); }

  static Reg Narrow16To8(Reg a, Reg b) { return vcombine_u8(vmovn_u16(U16(a)), vmovn_u16(U16(b))); }
  static Reg Narrow32To16(Reg a, Reg b) {
    return vreinterpretq_u8_u16(vcombine_u16(vmovn_u32(U32(a)), vmovn_u32(U32(b))));
  }
  static Reg Narrow32To8(Reg a, Reg b, Reg c, Reg e) {
    return Narrow16To8(Narrow32To16(a, b), Narrow32To16(c, e));
  }

 private:
  static uint16x8_t U16(Reg v) { return vreinterpretq_u16_u8(v); }
  static uint32x4_t U32(Reg v) { return vreinterpretq_u32_u8(v); }
};

}  // namespace

const Kernels* NeonKernels() { return &runs128::Runs<Neon, runs128::NoBlocks>::kTable; }

}  // namespace unicode
}  // namespace vesk
