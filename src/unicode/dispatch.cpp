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

// The AVX-512 level runs the AVX2 kernels between UTF-16 and UTF-32: its own ones advance by a
// count computed from the data each step loaded, so every load waits on the previous step, and
// on the machines measured they ran 5 to 14 times slower than the AVX2 ones (UTF-16 to UTF-32
// 3.4 against 47 GB/s, UTF-32 to UTF-16 18 against 74). A level never runs slower than a lower
// one; the AVX-512 kernels stay built, and take these directions back once they are faster.
const Kernels* Avx512Table() {
  static const Kernels table = [] {
    Kernels t = *Avx512Kernels();
    if (LevelAvailable(Level::kAvx2)) {
      t.utf16to32 = Avx2Kernels()->utf16to32;
      t.utf32to16 = Avx2Kernels()->utf32to16;
    }
    return t;
  }();
  return &table;
}

}  // namespace

const char* LevelName(Level level) { return cpu::LevelName(level); }

bool LevelAvailable(Level level) {
  return OwnKernels(level) != nullptr && cpu::Runs(cpu::Unit::kUnicode, level, cpu::Features());
}

Level ChosenLevel() { return cpu::Chosen(cpu::Unit::kUnicode); }

const Kernels* LevelTable(Level level) {
  if (!LevelAvailable(level)) return nullptr;
  return level == Level::kAvx512 ? Avx512Table() : OwnKernels(level);
}

bool LevelShortSteps(Level level) {
  return level >= Level::kSse && SseKernels() != nullptr && LevelAvailable(level);
}

const Chosen* ChosenDispatch() {
  static const Chosen chosen = [] {
    const Level level = ChosenLevel();
    const Kernels* table = LevelTable(level);
    return Chosen{table != nullptr ? table : &kNoKernels, LevelShortSteps(level)};
  }();
  return &chosen;
}

}  // namespace unicode
}  // namespace vesk
