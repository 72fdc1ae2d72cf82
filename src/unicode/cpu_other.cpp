// Processor families without x86 kernels: only the scalar core and the portable kernels run.
#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {

bool CpuHasSse() { return false; }
bool CpuHasAvx2() { return false; }
bool CpuHasAvx512() { return false; }
const Kernels* SseKernels() { return nullptr; }
const Kernels* Avx2Kernels() { return nullptr; }
const Kernels* Avx512Kernels() { return nullptr; }

}  // namespace unicode
}  // namespace vesk
