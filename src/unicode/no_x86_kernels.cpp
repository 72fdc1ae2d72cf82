// Builds without the x86 kernels: only the scalar core and the portable kernels run.
#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {

const Kernels* SseKernels() { return nullptr; }
const Kernels* Avx2Kernels() { return nullptr; }
const Kernels* Avx2KernelsWithoutDeposit() { return nullptr; }
const Kernels* Avx512Kernels() { return nullptr; }
bool ShortUtf8To16(const VeskUTF8*&, const VeskUTF8*, VeskUTF16*&, VeskUTF16*) { return false; }
bool ShortUtf16To8(const VeskUTF16*&, const VeskUTF16*, VeskUTF8*&, VeskUTF8*) { return false; }

}  // namespace unicode
}  // namespace vesk
