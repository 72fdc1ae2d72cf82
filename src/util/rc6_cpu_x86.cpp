// Processor feature checks for the RC6 kernel dispatch on x86. Built without any ISA flags so that
// it runs on every x86 processor. The compiler's feature query also checks, through XGETBV, that
// the operating system saves the AVX and AVX-512 register state.
#include "util/rc6_core.h"

namespace vesk {
namespace util {
namespace rc6 {

bool CpuHasAvx2() {
  // Initialising is idempotent; it matters only when called before the runtime's own
  // initialisers have run (from another module's static constructors).
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

bool CpuHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0;
}

}  // namespace rc6
}  // namespace util
}  // namespace vesk
