// Builds without the x86 vector kernels (other processors, or a compiler without GCC's
// instruction-set options): every buffer transform takes the scalar path.
#include "rc6/rc6_core.h"

namespace vesk {
namespace util {
namespace rc6 {

bool Avx2KernelBuilt() { return false; }
bool Avx512KernelBuilt() { return false; }

std::size_t EncryptBlocksAvx2(const std::uint32_t*, const unsigned char*, unsigned char*,
                              std::size_t) {
  return 0;
}
std::size_t DecryptBlocksAvx2(const std::uint32_t*, const unsigned char*, unsigned char*,
                              std::size_t) {
  return 0;
}
std::size_t EncryptBlocksAvx512(const std::uint32_t*, const unsigned char*, unsigned char*,
                                std::size_t) {
  return 0;
}
std::size_t DecryptBlocksAvx512(const std::uint32_t*, const unsigned char*, unsigned char*,
                                std::size_t) {
  return 0;
}

}  // namespace rc6
}  // namespace util
}  // namespace vesk
