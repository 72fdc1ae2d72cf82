// The copy at the heart of Trim: copies in[0..n) to out until the first NUL byte and returns the
// number of bytes before that NUL, or n when there is none. It reads in[0..n) and nothing else,
// writes out[0..n) and nothing else; bytes of out past the returned count (up to n) may have been
// written too. One pass: every byte is checked for NUL as it is copied.
//
// CopyToNul copies short texts in place (copy_to_nul_small.h, the same code at every level);
// longer texts go to the code of the level that src/cpu chose for the text unit, found at the
// first call. The level kernels are declared for tests, which run each against a plain model.
#pragma once

#include <cstddef>

#include "util/copy_to_nul_small.h"

namespace vesk {
namespace util {

// The chosen level's kernel, for any n.
std::size_t CopyToNulChosen(char* out, const char* in, std::size_t n);

inline std::size_t CopyToNul(char* out, const char* in, std::size_t n) {
  if (n <= small::kInlineCopy) return small::CopyToNulShort(out, in, n);
  return CopyToNulChosen(out, in, n);
}

// Eight bytes a step, and the C runtime's own copies for long texts: every target.
std::size_t CopyToNulPortable(char* out, const char* in, std::size_t n);

// The x86 kernels (declared in every build; defined where the build has the x86 kernels). Each
// aligns its stores to the vector width after the first vector, so no store splits a cache line.
std::size_t CopyToNulSse(char* out, const char* in, std::size_t n);
std::size_t CopyToNulAvx2(char* out, const char* in, std::size_t n);
std::size_t CopyToNulAvx512(char* out, const char* in, std::size_t n);

// Whether this build has the kernel of the level (the processor may still lack it).
bool CopyToNulKernelBuilt(int level);

}  // namespace util
}  // namespace vesk
