// Each level's copy-that-stops-at-NUL kernel against a plain model: every length up to 200 (around
// each vector width and round), longer texts across the prefetching threshold, a NUL at every
// position or none, every destination alignment within a cache line.
// The source is a heap block of exactly the text's bytes (the sanitizer legs see any read past
// it); the target has canaries on both sides, and nothing outside [0, n) may change.
#include "util/copy_to_nul.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cpu/cpu.h"

namespace {

using vesk::cpu::Level;
using Kernel = std::size_t (*)(char*, const char*, std::size_t);

struct KernelCase {
  const char* name;
  Level level;
  Kernel kernel;
};

const KernelCase kKernels[] = {
    {"Portable", Level::kPortable, &vesk::util::CopyToNulPortable},
    {"Sse", Level::kSse, &vesk::util::CopyToNulSse},
    {"Avx2", Level::kAvx2, &vesk::util::CopyToNulAvx2},
    {"Avx512", Level::kAvx512, &vesk::util::CopyToNulAvx512},
    // What Trim calls: short texts in place, longer ones through the chosen level's kernel.
    {"CopyToNul", Level::kPortable, &vesk::util::CopyToNul},
};

bool Available(const KernelCase& k) {
  if (k.level == Level::kPortable) return true;  // the portable kernel, and CopyToNul itself
  return vesk::util::CopyToNulKernelBuilt(static_cast<int>(k.level)) &&
         vesk::cpu::Runs(vesk::cpu::Unit::kText, k.level, vesk::cpu::Features());
}

std::size_t Model(const char* in, std::size_t n) {
  std::size_t i = 0;
  while (i < n && in[i] != '\0') ++i;
  return i;
}

constexpr std::size_t kGuard = 64;
constexpr char kCanary = '\x5A';

// Runs one copy of `text` (n bytes, heap block of its own) to a target at `align` within a line.
void ExpectCopy(Kernel kernel, const std::vector<char>& text, std::size_t align) {
  const std::size_t n = text.size();
  std::unique_ptr<char[]> in(new char[n == 0 ? 1 : n]);
  if (n != 0) std::memcpy(in.get(), text.data(), n);
  std::vector<char> target(kGuard + 64 + n + kGuard, kCanary);
  // The first line boundary at or after kGuard, then `align` bytes on.
  char* base = target.data() + kGuard;
  base += (64 - reinterpret_cast<std::uintptr_t>(base) % 64) % 64;
  char* out = base + align;
  const std::size_t expected = Model(text.data(), n);
  const std::size_t got = kernel(out, in.get(), n);
  ASSERT_EQ(got, expected) << "length " << n << ", target alignment " << align;
  ASSERT_TRUE(std::equal(out, out + got, text.begin()))
      << "length " << n << ", alignment " << align;
  for (char* p = target.data(); p < out; ++p) {
    ASSERT_EQ(*p, kCanary) << "written before the target, length " << n << ", alignment " << align;
  }
  for (char* p = out + n; p < target.data() + target.size(); ++p) {
    ASSERT_EQ(*p, kCanary) << "written past the target, length " << n << ", alignment " << align;
  }
}

std::vector<char> Text(std::size_t n) {
  std::vector<char> text(n);
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(1 + (i * 37 + 11) % 255);
  return text;
}

class CopyToNulTest : public ::testing::TestWithParam<KernelCase> {};

TEST_P(CopyToNulTest, EveryShortLengthNulPositionAndAlignment) {
  if (!Available(GetParam())) GTEST_SKIP() << "kernel not built or not run by this processor";
  const Kernel kernel = GetParam().kernel;
  for (std::size_t n = 0; n <= 200; ++n) {
    for (std::size_t nul = 0; nul <= n; ++nul) {  // nul == n: none
      std::vector<char> text = Text(n);
      if (nul < n) text[nul] = '\0';
      // Every alignment for the whole text; four spread ones for each NUL position.
      for (std::size_t k = 0; k < (nul == n ? 64u : 4u); ++k) {
        ExpectCopy(kernel, text, nul == n ? k : (nul * 7 + k * 16 + n) % 64);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Lengths across the rounds and the prefetching threshold; the NUL near the start, at each round
// edge within the first lines, in the middle, and in the last vectors.
TEST_P(CopyToNulTest, LongTexts) {
  if (!Available(GetParam())) GTEST_SKIP() << "kernel not built or not run by this processor";
  const Kernel kernel = GetParam().kernel;
  for (const std::size_t n :
       {255u, 256u, 257u, 511u, 4096u, 4163u, 16383u, 16384u, 16447u, 65599u, 70001u}) {
    std::vector<std::size_t> positions = {n};
    for (std::size_t p = 0; p < 600; p += 13) positions.push_back(p);
    for (std::size_t back = 1; back <= 300; back += 7) positions.push_back(n - back);
    positions.push_back(n / 2);
    for (const std::size_t nul : positions) {
      std::vector<char> text = Text(n);
      if (nul < n) text[nul] = '\0';
      for (const std::size_t align : {0u, 1u, 15u, 16u, 31u, 33u, 63u}) {
        ExpectCopy(kernel, text, align);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The copy stops at the first of several NULs.
TEST_P(CopyToNulTest, FirstOfSeveralNuls) {
  if (!Available(GetParam())) GTEST_SKIP() << "kernel not built or not run by this processor";
  for (const std::size_t n : {20u, 100u, 1000u, 20000u}) {
    std::vector<char> text = Text(n);
    for (std::size_t i = n / 3; i < n; i += 5) text[i] = '\0';
    ExpectCopy(GetParam().kernel, text, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, CopyToNulTest, ::testing::ValuesIn(kKernels),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                           return std::string(info.param.name);
                         });

// The kernel behind CopyToNul is the chosen level's (its portable code where the build has no
// kernel of that level): the same results at every length.
TEST(CopyToNulDispatchTest, ChosenKernelGivesTheModel) {
  for (std::size_t n = 0; n <= 300; n += 3) {
    std::vector<char> text = Text(n);
    if (n > 10) text[n - 5] = '\0';
    ExpectCopy(&vesk::util::CopyToNul, text, n % 64);
  }
}

}  // namespace
