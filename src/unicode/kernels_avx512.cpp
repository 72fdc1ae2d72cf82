// placeholder
#include "unicode/convert_internal.h"
namespace vesk {
namespace unicode {
const Kernels* Avx512Kernels() { return nullptr; }
}  // namespace unicode
}  // namespace vesk
