// Builds without the NEON kernels (every processor family but AArch64).
#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {

const Kernels* NeonKernels() { return nullptr; }

}  // namespace unicode
}  // namespace vesk
