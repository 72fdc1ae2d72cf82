// Choice of the dispatch level: the widest level whose kernels this build has and this processor
// runs, found once and kept in a constant-initialised cell.
#include <atomic>

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace {

// -1 until the first call has looked at the processor. Racing first calls compute the same value.
std::atomic<int> g_best_level{-1};

}  // namespace

const char* LevelName(Level level) {
  switch (level) {
    case Level::kScalar:
      return "scalar";
    case Level::kPortable:
      return "portable";
    case Level::kSse:
      return "sse";
    case Level::kAvx2:
      return "avx2";
    case Level::kAvx512:
      return "avx512";
  }
  return "unknown";
}

bool LevelAvailable(Level level) {
  switch (level) {
    case Level::kScalar:
      return true;
    case Level::kPortable:
      return PortableKernels() != nullptr;
    case Level::kSse:
      return SseKernels() != nullptr && CpuHasSse();
    case Level::kAvx2:
      return Avx2Kernels() != nullptr && CpuHasAvx2();
    case Level::kAvx512:
      return Avx512Kernels() != nullptr && CpuHasAvx512();
  }
  return false;
}

Level BestLevel() {
  int best = g_best_level.load(std::memory_order_relaxed);
  if (best < 0) {
    best = 0;
    for (int i = kLevelCount - 1; i > 0; --i) {
      if (LevelAvailable(static_cast<Level>(i))) {
        best = i;
        break;
      }
    }
    g_best_level.store(best, std::memory_order_relaxed);
  }
  return static_cast<Level>(best);
}

}  // namespace unicode
}  // namespace vesk
