// Builds without the x86 kernels: only the scalar core and the portable kernels run.
#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {

const Kernels* SseKernels() { return nullptr; }
const Kernels* Avx2Kernels() { return nullptr; }
const Kernels* Avx512Kernels() { return nullptr; }

}  // namespace unicode
}  // namespace vesk
