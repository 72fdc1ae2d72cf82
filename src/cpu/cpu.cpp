// Feature detection and the cached dispatch choice. Built without any instruction-set option, so
// it runs on every processor of its family. VESK_CPU_X86 or VESK_CPU_ARM64 is defined (by
// cmake/cpu.cmake) when the build has the x86 or the AArch64 kernels.
#include "cpu/cpu.h"

#if defined(VESK_CPU_X86)
#include <cpuid.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vesk {
namespace cpu {
namespace {

constexpr Level kLevels[kLevelCount] = {Level::kScalar, Level::kPortable, Level::kSse,
                                        Level::kAvx2,   Level::kAvx512,   Level::kNeon};

// Marks a Features() value as found (no feature uses this bit).
constexpr std::uint32_t kKnown = 1u << 31;
// Never satisfied: the build has no code of the unit for the level.
constexpr std::uint32_t kAbsent = ~std::uint32_t{0};

#if defined(VESK_CPU_X86)
constexpr std::uint32_t kX86 = 0;
#else
constexpr std::uint32_t kX86 = kAbsent;
#endif
#if defined(VESK_CPU_ARM64)
constexpr std::uint32_t kArm64 = 0;
#else
constexpr std::uint32_t kArm64 = kAbsent;
#endif

// What each unit's code of each level needs, indexed by level. The instruction-set options each
// kernel file is compiled with (cmake/cpu.cmake) must stay within these.
constexpr std::uint32_t kNeeds[kUnitCount][kLevelCount] = {
    // The engine: SSSE3 byte shuffles; BMI1/BMI2 bit tricks beside AVX2 and AVX-512; the AVX-512
    // byte and word forms, 128/256-bit forms and byte permutes, compress and expand.
    // NEON's 128-bit integer forms.
    {0, 0, kX86 | kSse2 | kSsse3, kX86 | kAvx2 | kBmi1 | kBmi2,
     kX86 | kAvx512F | kAvx512Bw | kAvx512Vl | kAvx512Vbmi | kAvx512Vbmi2 | kBmi2, kArm64 | kNeon},
    // RC6: its scalar code below AVX2 (the SSE level only where there is one), then AVX2 and the
    // AVX-512 foundation alone; NEON.
    {0, 0, kX86, kX86 | kAvx2, kX86 | kAvx512F, kArm64 | kNeon},
    // Text: its portable code at the scalar and NEON levels, then SSE2, AVX2 and the AVX-512
    // foundation with the byte forms.
    {0, 0, kX86 | kSse2, kX86 | kAvx2, kX86 | kAvx512F | kAvx512Bw, kArm64 | kNeon},
};

// Name of the code each unit runs at each level.
constexpr const char* kCodeNames[kUnitCount][kLevelCount] = {
    {"scalar", "portable", "sse", "avx2", "avx512", "neon"},
    {"scalar", "scalar", "scalar", "avx2", "avx512", "neon"},
    {"portable", "portable", "sse", "avx2", "avx512", "portable"},
};

std::atomic<std::uint32_t> g_features{0};
// -1 until read; otherwise Request * kLevelCount + level.
std::atomic<int> g_request{-1};
// -1 until found; otherwise the level.
std::atomic<int> g_chosen[kUnitCount] = {-1, -1, -1};

#if defined(VESK_CPU_X86)
// AMD and Hygon processors before family 19h (Zen 3) decode PDEP and PEXT as long microcode.
bool SlowBitDeposit() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) == 0) return false;
  char vendor[12];
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  const bool amd =
      std::memcmp(vendor, "AuthenticAMD", 12) == 0 || std::memcmp(vendor, "HygonGenuine", 12) == 0;
  if (!amd || __get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const unsigned base = (a >> 8) & 0xF;
  const unsigned family = base == 0xF ? base + ((a >> 20) & 0xFF) : base;
  return family < 0x19;
}
#endif

std::uint32_t DetectFeatures() {
  std::uint32_t f = 0;
#if defined(VESK_CPU_X86)
  // The compiler's processor model also checks, through XGETBV, that the operating system saves
  // the AVX and AVX-512 register state. Initialising it is idempotent; it matters when asked
  // before the runtime's own initialisers have run (from another module's static constructors).
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) f |= kSse2;
  if (__builtin_cpu_supports("ssse3")) f |= kSsse3;
  if (__builtin_cpu_supports("avx2")) f |= kAvx2;
  if (__builtin_cpu_supports("bmi")) f |= kBmi1;
  if (__builtin_cpu_supports("bmi2")) f |= kBmi2;
  if ((f & kBmi2) != 0 && !SlowBitDeposit()) f |= kFastBitDeposit;
  if (__builtin_cpu_supports("avx512f")) f |= kAvx512F;
  if (__builtin_cpu_supports("avx512bw")) f |= kAvx512Bw;
  if (__builtin_cpu_supports("avx512vl")) f |= kAvx512Vl;
  if (__builtin_cpu_supports("avx512vbmi")) f |= kAvx512Vbmi;
  if (__builtin_cpu_supports("avx512vbmi2")) f |= kAvx512Vbmi2;
#if defined(VESK_CPU_EMULATED_AVX512)
  // The emulated-AVX-512 test build (cmake/cpu.cmake): its AVX-512 kernels are built for AVX2
  // and BMI1/BMI2, so they run wherever those do.
  constexpr std::uint32_t kEmulatedOn = kAvx2 | kBmi1 | kBmi2;
  if ((f & kEmulatedOn) == kEmulatedOn) {
    f |= kAvx512F | kAvx512Bw | kAvx512Vl | kAvx512Vbmi | kAvx512Vbmi2;
  }
#endif
#endif
#if defined(VESK_CPU_ARM64) && defined(__ARM_NEON)
  // The AArch64 procedure call standard has Advanced SIMD in every processor, and the compiler
  // already uses it everywhere in this build.
  f |= kNeon;
#endif
  return f;
}

int ReadRequest() {
  const char* text = std::getenv("VESK_FORCE_LEVEL");
  if (text == nullptr || *text == '\0') return static_cast<int>(Request::kNone) * kLevelCount;
  Level level = Level::kScalar;
  if (!ParseLevel(text, level)) return static_cast<int>(Request::kUnknown) * kLevelCount;
  return static_cast<int>(Request::kLevel) * kLevelCount + static_cast<int>(level);
}

// Racing first calls compute the same value, so a plain store is enough.
int RequestCell() {
  int r = g_request.load(std::memory_order_relaxed);
  if (r < 0) {
    r = ReadRequest();
    g_request.store(r, std::memory_order_relaxed);
  }
  return r;
}

}  // namespace

const char* LevelName(Level level) {
  const int i = static_cast<int>(level);
  return i >= 0 && i < kLevelCount ? kCodeNames[0][i] : "unknown";
}

bool ParseLevel(const char* text, Level& level) {
  if (text == nullptr) return false;
  for (Level l : kLevels) {
    if (std::strcmp(text, LevelName(l)) == 0) {
      level = l;
      return true;
    }
  }
  return false;
}

std::uint32_t Features() {
  std::uint32_t f = g_features.load(std::memory_order_relaxed);
  if (f == 0) {
    f = DetectFeatures() | kKnown;
    g_features.store(f, std::memory_order_relaxed);
  }
  return f & ~kKnown;
}

const char* UnitName(Unit unit) {
  switch (unit) {
    case Unit::kRc6:
      return "rc6";
    case Unit::kText:
      return "text";
    default:
      return "unicode";
  }
}

bool Runs(Unit unit, Level level, std::uint32_t features) {
  const int u = static_cast<int>(unit);
  const int l = static_cast<int>(level);
  if (u < 0 || u >= kUnitCount || l < 0 || l >= kLevelCount) return false;
  const std::uint32_t needs = kNeeds[u][l];
  return needs != kAbsent && (features & needs) == needs;
}

const char* CodeName(Unit unit, Level level) {
  const int u = static_cast<int>(unit);
  const int l = static_cast<int>(level);
  if (u < 0 || u >= kUnitCount || l < 0 || l >= kLevelCount) return "unknown";
  return kCodeNames[u][l];
}

Request Requested() { return static_cast<Request>(RequestCell() / kLevelCount); }

Level RequestedLevel() { return static_cast<Level>(RequestCell() % kLevelCount); }

Level Resolve(Unit unit, const Level* requested, std::uint32_t features) {
  if (requested != nullptr && Runs(unit, *requested, features)) return *requested;
  for (int i = kLevelCount - 1; i > 0; --i) {
    if (Runs(unit, kLevels[i], features)) return kLevels[i];
  }
  return Level::kScalar;
}

Level Chosen(Unit unit) {
  const int u = static_cast<int>(unit);
  if (u < 0 || u >= kUnitCount) return Level::kScalar;
  int chosen = g_chosen[u].load(std::memory_order_relaxed);
  if (chosen < 0) {
    const Level requested = RequestedLevel();
    const bool asked = Requested() == Request::kLevel;
    chosen = static_cast<int>(Resolve(unit, asked ? &requested : nullptr, Features()));
    g_chosen[u].store(chosen, std::memory_order_relaxed);
  }
  return static_cast<Level>(chosen);
}

}  // namespace cpu
}  // namespace vesk
