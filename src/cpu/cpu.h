// The one dispatch choice for every vectorised unit of the library: processor feature detection,
// the level names, the override for tests and benchmarks, and the level each unit runs.
//
// Levels are ordered (within one processor family: a build has the x86 levels or NEON, never
// both); each unit states which processor features its kernels of a level need.
// The processor is asked once per process and the environment variable VESK_FORCE_LEVEL (a
// level name) is read once, at the first question. A unit runs the requested level when the
// processor has what that unit's kernels of the level need, and otherwise (no request, an unknown
// name, a level this processor lacks) the best level it runs; the library never reports the
// difference, `vesk info` shows it. Every answer is kept in constant-initialised cells, so asking
// again costs one relaxed load.
//
// This file and cpu.cpp use nothing of the rest of the library, so the tool builds them too.
#pragma once

#include <cstdint>

namespace vesk {
namespace cpu {

enum class Level : int {
  kScalar = 0,    // no vector code
  kPortable = 1,  // plain C++ word-at-a-time code
  kSse = 2,       // SSE2 / SSSE3
  kAvx2 = 3,      // AVX2 (with BMI1 / BMI2 where a unit needs them)
  kAvx512 = 4,    // AVX-512 (the subsets a unit needs)
  kNeon = 5,      // AArch64 Advanced SIMD
};
constexpr int kLevelCount = 6;

// "scalar", "portable", "sse", "avx2", "avx512", "neon".
const char* LevelName(Level level);
// True and the level when text is one of the names above (exactly, lower case).
bool ParseLevel(const char* text, Level& level);

// Processor features, as bits of Features().
enum Feature : std::uint32_t {
  kSse2 = 1u << 0,
  kSsse3 = 1u << 1,
  kAvx2 = 1u << 2,
  kBmi1 = 1u << 3,
  kBmi2 = 1u << 4,
  kAvx512F = 1u << 5,
  kAvx512Bw = 1u << 6,
  kAvx512Vl = 1u << 7,
  kAvx512Vbmi = 1u << 8,
  kAvx512Vbmi2 = 1u << 9,
  kNeon = 1u << 10,  // part of every AArch64 processor the library builds for
  // BMI2's bit deposit and extract in a few cycles: every processor with BMI2 except AMD's (and
  // Hygon's) before family 19h, which run them as microcode taking up to hundreds of cycles.
  kFastBitDeposit = 1u << 11,
};
// Features of this processor that the operating system also enables (the wider register state is
// saved), asked once; 0 in builds without vector kernels.
std::uint32_t Features();

// The vectorised units.
enum class Unit : int {
  kUnicode = 0,  // the conversion engine
  kRc6 = 1,      // the RC6 buffer transforms
  kText = 2,     // the text utilities' copy that stops at a NUL (Trim)
};
constexpr int kUnitCount = 3;
const char* UnitName(Unit unit);

// True when this build has code of the unit for the level and a processor with `features` runs
// it. A level for which a unit has no kernels of its own runs that unit's code of the next lower
// level (RC6 has no portable or SSE kernels: there it runs its scalar code; the text unit has no
// NEON kernel: there it runs its portable code), so such a level is available whenever that lower
// one is. The x86 levels exist only in builds with the x86 kernels,
// NEON only in AArch64 builds.
bool Runs(Unit unit, Level level, std::uint32_t features);
// Name of the code the unit runs at the level ("scalar" for RC6 at the SSE level).
const char* CodeName(Unit unit, Level level);

// What VESK_FORCE_LEVEL asked for, read once.
enum class Request : int {
  kNone = 0,     // not set, or empty
  kLevel = 1,    // a level name (see RequestedLevel)
  kUnknown = 2,  // set to something that is not a level name
};
Request Requested();
// The requested level; meaningful when Requested() is kLevel.
Level RequestedLevel();

// The level a unit takes for a request (nullptr: none) on a processor with `features`: the
// requested level when the unit runs it there, otherwise the highest level the unit runs.
Level Resolve(Unit unit, const Level* requested, std::uint32_t features);

// The level the unit runs in this process: Resolve() of the request and this processor's
// features, found once.
Level Chosen(Unit unit);

}  // namespace cpu
}  // namespace vesk
