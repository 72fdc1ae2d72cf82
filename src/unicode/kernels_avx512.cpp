// The AVX-512 kernel set (the kernels are in kernels_avx512_*.cpp).
#include "unicode/kernels_avx512.h"

namespace vesk {
namespace unicode {
namespace {

constexpr Kernels kAvx512 = {avx512::Utf8To16,  avx512::Utf8To32, avx512::Utf16To8,
                             avx512::Utf16To32, avx512::Utf32To8, avx512::Utf32To16};

}  // namespace

const Kernels* Avx512Kernels() { return &kAvx512; }

}  // namespace unicode
}  // namespace vesk
