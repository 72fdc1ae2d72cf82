// Builds without the NEON kernels (every processor family but AArch64).
#include "rc6/rc6_core.h"

namespace vesk {
namespace util {
namespace rc6 {

bool NeonKernelBuilt() { return false; }

std::size_t EncryptBlocksNeon(const std::uint32_t*, const unsigned char*, unsigned char*,
                              std::size_t) {
  return 0;
}
std::size_t DecryptBlocksNeon(const std::uint32_t*, const unsigned char*, unsigned char*,
                              std::size_t) {
  return 0;
}

}  // namespace rc6
}  // namespace util
}  // namespace vesk
