// The engine's dispatch tables: which kernels each level runs, and what the level that src/cpu
// chose for this process runs, found once.
#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace {

// The scalar level's table: no kernels, the scalar core takes everything.
constexpr Kernels kNoKernels = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

const Kernels* OwnKernels(Level level) {
  switch (level) {
    case Level::kScalar:
      return &kNoKernels;
    case Level::kPortable:
      return PortableKernels();
    case Level::kSse:
      return SseKernels();
    case Level::kAvx2:
      return Avx2Kernels();
    case Level::kAvx512:
      return Avx512Kernels();
    case Level::kNeon:
      return NeonKernels();
  }
  return nullptr;
}

}  // namespace

const char* LevelName(Level level) { return cpu::LevelName(level); }

bool LevelAvailable(Level level) {
  return OwnKernels(level) != nullptr && cpu::Runs(cpu::Unit::kUnicode, level, cpu::Features());
}

Level ChosenLevel() { return cpu::Chosen(cpu::Unit::kUnicode); }

const Kernels* LevelTable(Level level) {
  if (!LevelAvailable(level)) return nullptr;
  return OwnKernels(level);
}

bool LevelShortSteps(Level level) {
  return level >= Level::kSse && SseKernels() != nullptr && LevelAvailable(level);
}

ShortScalar LevelShortScalar(Level level) {
  if (!LevelShortSteps(level)) return ShortScalar{-1, -1};
  // Measured on 40-byte texts that are not all ASCII: below AVX-512 the kernels' set-up and
  // refused blocks cost more than the scalar core takes for the whole source; at AVX-512 that
  // holds for UTF-16 to UTF-8 only.
  if (level < Level::kAvx512) return ShortScalar{kShortMax, kShortMax};
  return ShortScalar{-1, kShortMax};
}

const Chosen* ChosenDispatch() {
  static const Chosen chosen = [] {
    const Level level = ChosenLevel();
    const Kernels* table = LevelTable(level);
    return Chosen{table != nullptr ? table : &kNoKernels, LevelShortSteps(level),
                  LevelShortScalar(level)};
  }();
  return &chosen;
}

}  // namespace unicode
}  // namespace vesk
