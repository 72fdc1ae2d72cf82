// Internals of the conversion engine: the scalar core, the fast kernels of each dispatch level,
// and entry points with a forced dispatch level for tests, fuzzers and benchmarks.
//
// The scalar core implements the converters' contract exactly and is the reference. A kernel
// converts a prefix of the source that it can take whole (only characters that are valid in
// every mode and fit before the target end), advances both cursors past it and returns; it never
// reads at or past the source end and never writes at or past the target end, and it writes
// nothing after the cursor it returns. Whatever it leaves, starting at the first block it could
// not take, is handed to the scalar core, so every level gives the same results, cursors and
// written units as the scalar core alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vesk/unicode/convert.h>

#include "cpu/cpu.h"

namespace vesk {
namespace unicode {

// Scalar core. Each function converts characters from s up to the source end se, under the full
// contract with de as the target end, and returns a ConvertResult. `recorded` carries a
// ConvertSourceIllegal recorded earlier in the same call; the caller turns it into the final
// result at the source end.
int ScalarUTF8toUTF16(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF16*& d, VeskUTF16* de);
int ScalarUTF8toUTF32(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF32*& d, VeskUTF32* de);
int ScalarUTF16toUTF8(const VeskUTF16*& s, const VeskUTF16* se, VeskUTF8*& d, VeskUTF8* de,
                      bool lenient);
int ScalarUTF16toUTF32(const VeskUTF16*& s, const VeskUTF16* se, VeskUTF32*& d, VeskUTF32* de,
                       bool lenient);
int ScalarUTF32toUTF8(const VeskUTF32*& s, const VeskUTF32* se, VeskUTF8*& d, VeskUTF8* de,
                      bool lenient, bool& recorded);
int ScalarUTF32toUTF16(const VeskUTF32*& s, const VeskUTF32* se, VeskUTF16*& d, VeskUTF16* de,
                       bool lenient, bool& recorded);

// Dispatch levels, from the reference scalar core to the widest vector kernels (src/cpu).
using Level = cpu::Level;
constexpr int kLevelCount = cpu::kLevelCount;

const char* LevelName(Level level);
// True when this build has the level's kernels and this processor can run them.
bool LevelAvailable(Level level);
// The level the exported converters run: the best available one, or the one VESK_FORCE_LEVEL
// asks for when it is available (found once per process).
Level ChosenLevel();

// Fast kernels of one level. Every member is optional (null: nothing to add over the scalar
// core in that direction). See the file comment for what a kernel may do.
struct Kernels {
  void (*utf8to16)(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF16*& d, VeskUTF16* de);
  void (*utf8to32)(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF32*& d, VeskUTF32* de);
  void (*utf16to8)(const VeskUTF16*& s, const VeskUTF16* se, VeskUTF8*& d, VeskUTF8* de);
  void (*utf16to32)(const VeskUTF16*& s, const VeskUTF16* se, VeskUTF32*& d, VeskUTF32* de);
  void (*utf32to8)(const VeskUTF32*& s, const VeskUTF32* se, VeskUTF8*& d, VeskUTF8* de);
  void (*utf32to16)(const VeskUTF32*& s, const VeskUTF32* se, VeskUTF16*& d, VeskUTF16* de);
};

// Kernel sets of each level's own kernels; null when the build has no such level (the x86 levels
// on AArch64, NEON on x86).
const Kernels* PortableKernels();
const Kernels* SseKernels();
const Kernels* Avx2Kernels();
const Kernels* Avx512Kernels();
const Kernels* NeonKernels();
// The AVX2 kernels that processors with slow bit deposits run (cpu::kFastBitDeposit clear);
// null in builds without x86 kernels.
const Kernels* Avx2KernelsWithoutDeposit();

// The dispatch table of a level: its own kernels. Null when the level is not available.
const Kernels* LevelTable(Level level);
// What the exported converters run: LevelTable(ChosenLevel()) (never null: the scalar level has a
// table without kernels), LevelShortSteps(ChosenLevel()) and LevelShortScalar(ChosenLevel()),
// found once.
// Source lengths, per direction with a short step, up to which a source that the short step
// refused goes to the scalar core alone instead of the kernels (-1: never).
struct ShortScalar {
  std::ptrdiff_t utf8to16;
  std::ptrdiff_t utf16to8;
};
struct Chosen {
  const Kernels* table;
  bool shortSteps;
  ShortScalar shortScalar;
};
const Chosen* ChosenDispatch();

// Short steps, for the SSE level and above: a whole source of at most kShortMax units that is all
// ASCII and fits before the target end, converted with overlapping vector loads and stores, or
// nothing (false). Built with the x86 kernels; the driver tries them when few units are left.
constexpr std::ptrdiff_t kShortMax = 64;
bool ShortUtf8To16(const VeskUTF8*& s, const VeskUTF8* se, VeskUTF16*& d, VeskUTF16* de);
bool ShortUtf16To8(const VeskUTF16*& s, const VeskUTF16* se, VeskUTF8*& d, VeskUTF8* de);
// True when the level is available and runs the short steps.
bool LevelShortSteps(Level level);
// The level's ShortScalar lengths (-1 for both where it has no short steps).
ShortScalar LevelShortScalar(Level level);

// The six converters at a forced level. A level that is not available runs the scalar core.
ConvertResult UTF8toUTF16At(Level level, const VeskUTF8** source, const VeskUTF8* sourceEnd,
                            VeskUTF16** target, VeskUTF16* targetEnd, ConvertFlags flags);
ConvertResult UTF8toUTF32At(Level level, const VeskUTF8** source, const VeskUTF8* sourceEnd,
                            VeskUTF32** target, VeskUTF32* targetEnd, ConvertFlags flags);
ConvertResult UTF16toUTF8At(Level level, const VeskUTF16** source, const VeskUTF16* sourceEnd,
                            VeskUTF8** target, VeskUTF8* targetEnd, ConvertFlags flags);
ConvertResult UTF32toUTF8At(Level level, const VeskUTF32** source, const VeskUTF32* sourceEnd,
                            VeskUTF8** target, VeskUTF8* targetEnd, ConvertFlags flags);
ConvertResult UTF16toUTF32At(Level level, const VeskUTF16** source, const VeskUTF16* sourceEnd,
                             VeskUTF32** target, VeskUTF32* targetEnd, ConvertFlags flags);
ConvertResult UTF32toUTF16At(Level level, const VeskUTF32** source, const VeskUTF32* sourceEnd,
                             VeskUTF16** target, VeskUTF16* targetEnd, ConvertFlags flags);

}  // namespace unicode
}  // namespace vesk
