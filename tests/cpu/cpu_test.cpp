// The dispatch layer: names, the rule that picks a unit's level, the processor features against
// the operating system's own report, and the environment override as the process sees it.
#include "cpu/cpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__linux__) && defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#include "rc6/rc6_core.h"
#include "unicode/convert_internal.h"

namespace {

using vesk::cpu::Level;
using vesk::cpu::Unit;
namespace cpu = vesk::cpu;

constexpr Level kAll[] = {Level::kScalar, Level::kPortable, Level::kSse,
                          Level::kAvx2,   Level::kAvx512,   Level::kNeon};

TEST(CpuLevels, NamesParseBackAndNothingElseParses) {
  for (Level l : kAll) {
    Level parsed = Level::kScalar;
    ASSERT_TRUE(cpu::ParseLevel(cpu::LevelName(l), parsed)) << cpu::LevelName(l);
    EXPECT_EQ(parsed, l);
  }
  for (const char* bad :
       {"", "AVX2", "avx", "avx2 ", " sse", "avx-512", "sse2", "none", "NEON", "asimd"}) {
    Level parsed = Level::kAvx2;
    EXPECT_FALSE(cpu::ParseLevel(bad, parsed)) << "'" << bad << "'";
    EXPECT_EQ(parsed, Level::kAvx2) << "'" << bad << "' changed the level";
  }
  Level parsed = Level::kSse;
  EXPECT_FALSE(cpu::ParseLevel(nullptr, parsed));
}

// What a unit takes for a request on a processor with given features. Only builds with the x86
// kernels have levels above portable.
TEST(CpuLevels, ResolveTakesTheRequestWhenItRunsAndOtherwiseTheBest) {
  if (!cpu::Runs(Unit::kUnicode, Level::kSse, ~std::uint32_t{0})) {
    GTEST_SKIP() << "this build has no x86 kernels";
  }
  const std::uint32_t sse = cpu::kSse2 | cpu::kSsse3;
  const std::uint32_t avx2 = sse | cpu::kAvx2 | cpu::kBmi1 | cpu::kBmi2;
  const std::uint32_t avx512f = avx2 | cpu::kAvx512F;  // the foundation alone
  const std::uint32_t avx512 =
      avx512f | cpu::kAvx512Bw | cpu::kAvx512Vl | cpu::kAvx512Vbmi | cpu::kAvx512Vbmi2;
  const Level none = Level::kScalar;  // marker: no request
  struct Case {
    Unit unit;
    std::uint32_t features;
    Level requested;
    bool asked;
    Level expected;
  };
  const Case cases[] = {
      {Unit::kUnicode, avx512, none, false, Level::kAvx512},
      {Unit::kUnicode, avx512f, none, false, Level::kAvx2},  // the engine needs VBMI2 and more
      {Unit::kUnicode, avx2, none, false, Level::kAvx2},
      {Unit::kUnicode, avx2 & ~cpu::kBmi2, none, false, Level::kSse},
      {Unit::kUnicode, sse, none, false, Level::kSse},
      {Unit::kUnicode, cpu::kSse2, none, false, Level::kPortable},
      {Unit::kUnicode, 0, none, false, Level::kPortable},
      {Unit::kUnicode, avx2, Level::kAvx512, true, Level::kAvx2},  // lacking: the best runs
      {Unit::kUnicode, sse, Level::kAvx2, true, Level::kSse},
      {Unit::kUnicode, avx512, Level::kSse, true, Level::kSse},
      {Unit::kUnicode, avx512, Level::kScalar, true, Level::kScalar},
      {Unit::kUnicode, 0, Level::kPortable, true, Level::kPortable},
      {Unit::kRc6, avx512f, none, false, Level::kAvx512},  // RC6 needs the foundation only
      {Unit::kRc6, cpu::kAvx2, none, false, Level::kAvx2},
      {Unit::kRc6, sse, Level::kAvx512, true, Level::kSse},  // lacking: the best runs
      {Unit::kRc6, avx512, Level::kSse, true, Level::kSse},  // RC6's scalar code
      {Unit::kRc6, avx512, Level::kPortable, true, Level::kPortable},
      {Unit::kText, avx512, none, false, Level::kAvx512},
      {Unit::kText, avx512f, none, false, Level::kAvx2},  // the text copy needs the byte forms
      {Unit::kText, cpu::kSse2, none, false, Level::kSse},
      {Unit::kText, 0, none, false, Level::kPortable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cpu::Resolve(c.unit, c.asked ? &c.requested : nullptr, c.features), c.expected)
        << cpu::UnitName(c.unit) << " features " << std::hex << c.features << " asked "
        << (c.asked ? cpu::LevelName(c.requested) : "nothing");
  }
  EXPECT_STREQ(cpu::CodeName(Unit::kRc6, Level::kSse), "scalar");
  EXPECT_STREQ(cpu::CodeName(Unit::kRc6, Level::kAvx512), "avx512");
  EXPECT_STREQ(cpu::CodeName(Unit::kUnicode, Level::kSse), "sse");
  EXPECT_STREQ(cpu::CodeName(Unit::kText, Level::kNeon), "portable");
  for (Unit u : {Unit::kUnicode, Unit::kRc6, Unit::kText}) {  // an x86 build has no NEON code
    EXPECT_FALSE(cpu::Runs(u, Level::kNeon, ~std::uint32_t{0})) << cpu::UnitName(u);
  }
}

// The same rule in an AArch64 build: NEON for both units, and no x86 level whatever the features
// say (RC6 has no SSE level to fall to there).
TEST(CpuLevels, ResolveOnAArch64TakesNeonAndNoX86Level) {
  if (!cpu::Runs(Unit::kUnicode, Level::kNeon, ~std::uint32_t{0})) {
    GTEST_SKIP() << "this build has no NEON kernels";
  }
  const Level none = Level::kScalar;  // marker: no request
  struct Case {
    Unit unit;
    std::uint32_t features;
    Level requested;
    bool asked;
    Level expected;
  };
  const Case cases[] = {
      {Unit::kUnicode, cpu::kNeon, none, false, Level::kNeon},
      {Unit::kUnicode, 0, none, false, Level::kPortable},
      {Unit::kUnicode, ~std::uint32_t{0}, Level::kAvx2, true, Level::kNeon},
      {Unit::kUnicode, cpu::kNeon, Level::kPortable, true, Level::kPortable},
      {Unit::kUnicode, cpu::kNeon, Level::kScalar, true, Level::kScalar},
      {Unit::kRc6, cpu::kNeon, none, false, Level::kNeon},
      {Unit::kRc6, cpu::kNeon, Level::kSse, true, Level::kNeon},
      {Unit::kRc6, 0, none, false, Level::kPortable},
      {Unit::kText, cpu::kNeon, none, false, Level::kNeon},  // its portable code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cpu::Resolve(c.unit, c.asked ? &c.requested : nullptr, c.features), c.expected)
        << cpu::UnitName(c.unit) << " features " << std::hex << c.features << " asked "
        << (c.asked ? cpu::LevelName(c.requested) : "nothing");
  }
  for (Level l : {Level::kSse, Level::kAvx2, Level::kAvx512}) {
    EXPECT_FALSE(cpu::Runs(Unit::kUnicode, l, ~std::uint32_t{0})) << cpu::LevelName(l);
    EXPECT_FALSE(cpu::Runs(Unit::kRc6, l, ~std::uint32_t{0})) << cpu::LevelName(l);
  }
  EXPECT_STREQ(cpu::CodeName(Unit::kRc6, Level::kNeon), "neon");
  EXPECT_STREQ(cpu::CodeName(Unit::kUnicode, Level::kNeon), "neon");
}

#if defined(__linux__)
// The flags the kernel reports in /proc/cpuinfo: it lists the AVX families only when it saves
// their register state, which is what Features() also checks.
std::string CpuinfoFlags() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 5, "flags") == 0) return " " + line.substr(line.find(':') + 1) + " ";
  }
  return std::string();
}
#endif

TEST(CpuFeatures, AgreeWithTheOperatingSystem) {
  if (cpu::Runs(Unit::kUnicode, Level::kNeon, ~std::uint32_t{0})) {
    EXPECT_EQ(cpu::Features(), std::uint32_t{cpu::kNeon});
#if defined(__linux__) && defined(__aarch64__)
    // The kernel's (or the emulator's) report of Advanced SIMD.
    EXPECT_NE(getauxval(AT_HWCAP) & HWCAP_ASIMD, 0u);
#endif
    return;
  }
  if (!cpu::Runs(Unit::kUnicode, Level::kSse, ~std::uint32_t{0})) {
    EXPECT_EQ(cpu::Features(), 0u);
    return;
  }
  const std::uint32_t f = cpu::Features();
#if defined(__linux__)
  const std::string flags = CpuinfoFlags();
  ASSERT_FALSE(flags.empty());
  const struct {
    std::uint32_t bit;
    const char* flag;
  } kFlags[] = {{cpu::kSse2, "sse2"},
                {cpu::kSsse3, "ssse3"},
                {cpu::kAvx2, "avx2"},
                {cpu::kBmi1, "bmi1"},
                {cpu::kBmi2, "bmi2"},
                {cpu::kAvx512F, "avx512f"},
                {cpu::kAvx512Bw, "avx512bw"},
                {cpu::kAvx512Vl, "avx512vl"},
                {cpu::kAvx512Vbmi, "avx512vbmi"},
                {cpu::kAvx512Vbmi2, "avx512_vbmi2"}};
  for (const auto& k : kFlags) {
    const bool listed = flags.find(std::string(" ") + k.flag + " ") != std::string::npos;
    EXPECT_EQ((f & k.bit) != 0, listed) << k.flag;
  }
#elif defined(_WIN32)
  // The oldest features Windows (and Wine) report by number: SSE2 and SSSE3.
  EXPECT_EQ((f & cpu::kSse2) != 0, IsProcessorFeaturePresent(10) != 0);
  EXPECT_EQ((f & cpu::kSsse3) != 0, IsProcessorFeaturePresent(36) != 0);
#endif
  EXPECT_EQ(cpu::Features(), f) << "asked twice, answered differently";
}

void SetForced(const char* value) {
#if defined(_WIN32)
  const std::string assignment = std::string("VESK_FORCE_LEVEL=") + value;
  _putenv(assignment.c_str());
#else
  setenv("VESK_FORCE_LEVEL", value, 1);
#endif
}

// The process's choice follows VESK_FORCE_LEVEL as it was at the first question, for every unit,
// and the engine and RC6 run what the layer chose. (ctest runs this once per level.)
TEST(CpuChoice, FollowsTheOverrideReadOnce) {
  const char* env = std::getenv("VESK_FORCE_LEVEL");
  const std::string forced = env != nullptr ? env : "";
  Level requested = Level::kScalar;
  const bool asked = cpu::ParseLevel(forced.c_str(), requested);
  EXPECT_EQ(cpu::Requested(), forced.empty() ? cpu::Request::kNone
                              : asked        ? cpu::Request::kLevel
                                             : cpu::Request::kUnknown);
  if (asked) {
    EXPECT_EQ(cpu::RequestedLevel(), requested);
  }
  for (Unit u : {Unit::kUnicode, Unit::kRc6, Unit::kText}) {
    const Level chosen = cpu::Chosen(u);
    EXPECT_EQ(chosen, cpu::Resolve(u, asked ? &requested : nullptr, cpu::Features()));
    EXPECT_TRUE(cpu::Runs(u, chosen, cpu::Features()));
    if (asked && cpu::Runs(u, requested, cpu::Features())) {
      EXPECT_EQ(chosen, requested) << cpu::UnitName(u);
    }
    for (Level l : kAll) {  // without a request nothing better than the choice runs
      if (!asked && cpu::Runs(u, l, cpu::Features())) {
        EXPECT_LE(static_cast<int>(l), static_cast<int>(chosen));
      }
    }
  }
  EXPECT_EQ(vesk::unicode::ChosenLevel(), cpu::Chosen(Unit::kUnicode));
  EXPECT_EQ(vesk::unicode::ChosenDispatch()->table,
            vesk::unicode::LevelTable(cpu::Chosen(Unit::kUnicode)));
  EXPECT_EQ(vesk::unicode::ChosenDispatch()->shortSteps,
            vesk::unicode::LevelShortSteps(cpu::Chosen(Unit::kUnicode)));
  const Level rc6 = cpu::Chosen(Unit::kRc6);
  const vesk::util::rc6::Path path = vesk::util::rc6::BestPath();
  EXPECT_EQ(path, rc6 == Level::kAvx512 ? vesk::util::rc6::Path::kAvx512
                  : rc6 == Level::kAvx2 ? vesk::util::rc6::Path::kAvx2
                  : rc6 == Level::kNeon ? vesk::util::rc6::Path::kNeon
                                        : vesk::util::rc6::Path::kScalar);

  // Read once: a later change of the variable changes nothing in this process.
  const Level before = cpu::Chosen(Unit::kUnicode);
  SetForced(before == Level::kScalar ? "portable" : "scalar");
  EXPECT_EQ(cpu::Chosen(Unit::kUnicode), before);
  EXPECT_EQ(cpu::Requested(), forced.empty() ? cpu::Request::kNone
                              : asked        ? cpu::Request::kLevel
                                             : cpu::Request::kUnknown);
  SetForced(forced.c_str());
}

}  // namespace
