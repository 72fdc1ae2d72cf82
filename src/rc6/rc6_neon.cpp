// NEON kernels of the RC6 buffer transforms (AArch64 Advanced SIMD): 4 blocks per register group,
// one word of each block per 32-bit lane. The structure loads and stores (ld4 / st4) transpose a
// group of four little-endian blocks into the four word registers and back in one instruction
// each. The data-dependent rotations are two variable shifts (ushl takes a signed count per lane:
// a negative one shifts right, and a count of 32 either way gives 0). The round skeleton is
// rc6_kernel.h. Built only for AArch64, where Advanced SIMD is always there.
#include <arm_neon.h>

#include "rc6/rc6_kernel.h"

namespace vesk {
namespace util {
namespace rc6 {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "ld4 / st4 take the words as RC6 stores them");

struct Neon {
  using Vec = uint32x4_t;
  static constexpr std::size_t kGroupBlocks = 4;
  static constexpr bool kPrefetch = false;

  static Vec Set1(std::uint32_t k) { return vdupq_n_u32(k); }
  static Vec Add(Vec x, Vec y) { return vaddq_u32(x, y); }
  static Vec Sub(Vec x, Vec y) { return vsubq_u32(x, y); }
  static Vec Xor(Vec x, Vec y) { return veorq_u32(x, y); }

  static void LoadGroup(const unsigned char* p, Vec& a, Vec& b, Vec& c, Vec& d) {
    const uint32x4x4_t w = vld4q_u32(reinterpret_cast<const std::uint32_t*>(p));
    a = w.val[0];
    b = w.val[1];
    c = w.val[2];
    d = w.val[3];
  }

  static void StoreGroup(unsigned char* p, Vec a, Vec b, Vec c, Vec d) {
    const uint32x4x4_t w = {{a, b, c, d}};
    vst4q_u32(reinterpret_cast<std::uint32_t*>(p), w);
  }

  // The rotation count is the product's top five bits, which the rotation by 5 computes anyway.
  struct Mixed {
    Vec value;
    Vec count;
  };

  static Mixed Mix(Vec x) {
    const Vec p = vmulq_u32(x, vorrq_u32(vaddq_u32(x, x), vdupq_n_u32(1)));
    const Vec top = vshrq_n_u32(p, 27);
    return {vsliq_n_u32(top, p, 5), top};
  }

  // Rotations by k in each lane, where every lane of k is 0 to 31.
  static Vec Rotl(Vec x, Vec k) {
    const int32x4_t left = vreinterpretq_s32_u32(k);
    return vorrq_u32(vshlq_u32(x, left), vshlq_u32(x, vsubq_s32(left, vdupq_n_s32(32))));
  }

  static Vec Rotr(Vec x, Vec k) {
    const int32x4_t left = vreinterpretq_s32_u32(k);
    return vorrq_u32(vshlq_u32(x, vnegq_s32(left)), vshlq_u32(x, vsubq_s32(vdupq_n_s32(32), left)));
  }
};

}  // namespace

bool NeonKernelBuilt() { return true; }

std::size_t EncryptBlocksNeon(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks) {
  return RunKernel<Neon, true>(table, in, out, blocks);
}

std::size_t DecryptBlocksNeon(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks) {
  return RunKernel<Neon, false>(table, in, out, blocks);
}

}  // namespace rc6
}  // namespace util
}  // namespace vesk
