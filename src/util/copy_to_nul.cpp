// CopyToNul: the portable code and the choice of the level's kernel, made once.
#include "util/copy_to_nul.h"

#include <atomic>
#include <cstring>

#include "cpu/cpu.h"
#include "util/byte_words.h"

namespace vesk {
namespace util {
namespace {

// Long texts go in pieces that stay in the cache between the search and the copy.
constexpr std::size_t kPiece = 32 * 1024;
// Up to this length the copy is done here.
constexpr std::size_t kShort = 64;

using Kernel = std::size_t (*)(char*, const char*, std::size_t);

Kernel Choose() {
#if defined(VESK_CPU_X86)
  switch (cpu::Chosen(cpu::Unit::kText)) {
    case cpu::Level::kAvx512:
      return &CopyToNulAvx512;
    case cpu::Level::kAvx2:
      return &CopyToNulAvx2;
    case cpu::Level::kSse:
      return &CopyToNulSse;
    default:
      break;
  }
#endif
  return &CopyToNulPortable;
}

// nullptr until the first call; racing first calls store the same kernel.
std::atomic<Kernel> g_kernel{nullptr};

}  // namespace

std::size_t CopyToNulPortable(char* out, const char* in, std::size_t n) {
  if (n <= kShort) {
    // A few words in place, without a call.
    std::size_t i = 0;
    for (; i + sizeof(words::Word) <= n; i += sizeof(words::Word)) {
      const words::Word w = words::Load(in + i);
      if (words::HasZero(w)) break;
      words::Store(out + i, w);
    }
    for (; i < n && in[i] != '\0'; ++i) {
      out[i] = in[i];
    }
    return i;
  }
#if defined(__GLIBC__)
  if (n < 2 * kPiece) {
    // One pass that stops at the NUL (and pads the rest of out with NULs).
    return static_cast<std::size_t>(::stpncpy(out, in, n) - out);
  }
#endif
  std::size_t done = 0;
  while (done < n) {
    const std::size_t piece = n - done < kPiece ? n - done : kPiece;
    const void* nul = std::memchr(in + done, 0, piece);
    if (nul != nullptr) {
      const std::size_t kept = static_cast<std::size_t>(static_cast<const char*>(nul) - in);
      std::memcpy(out + done, in + done, kept - done);
      return kept;
    }
    std::memcpy(out + done, in + done, piece);
    done += piece;
  }
  return n;
}

#if !defined(VESK_CPU_X86)
// No x86 kernels in this build: never chosen (CopyToNulKernelBuilt says so); the names stay
// defined for the tests.
std::size_t CopyToNulSse(char* out, const char* in, std::size_t n) {
  return CopyToNulPortable(out, in, n);
}
std::size_t CopyToNulAvx2(char* out, const char* in, std::size_t n) {
  return CopyToNulPortable(out, in, n);
}
std::size_t CopyToNulAvx512(char* out, const char* in, std::size_t n) {
  return CopyToNulPortable(out, in, n);
}
#endif

bool CopyToNulKernelBuilt(int level) {
#if defined(VESK_CPU_X86)
  return level == static_cast<int>(cpu::Level::kSse) ||
         level == static_cast<int>(cpu::Level::kAvx2) ||
         level == static_cast<int>(cpu::Level::kAvx512);
#else
  (void)level;
  return false;
#endif
}

std::size_t CopyToNulChosen(char* out, const char* in, std::size_t n) {
  Kernel kernel = g_kernel.load(std::memory_order_relaxed);
  if (__builtin_expect(kernel == nullptr, 0)) {
    kernel = Choose();
    g_kernel.store(kernel, std::memory_order_relaxed);
  }
  return kernel(out, in, n);
}

}  // namespace util
}  // namespace vesk
