// Processor support of the x86 dispatch levels, asked of the compiler's run-time CPU model
// (which also checks that the operating system saves the wider registers).
#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {

bool CpuHasSse() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3");
}

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}

bool CpuHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2");
}

}  // namespace unicode
}  // namespace vesk
