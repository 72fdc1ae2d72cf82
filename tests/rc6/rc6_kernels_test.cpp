// Tests of the RC6 internals: the key schedule on a bare table, and every vector kernel the
// processor supports against the scalar routine (forced dispatch) on random keys and buffers of
// many lengths, alignments and in place.
#include <vesk/util/rc6.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rc6/rc6_core.h"

namespace {

namespace rc6 = vesk::util::rc6;
using Bytes = std::vector<unsigned char>;
using Table = std::vector<std::uint32_t>;

Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

std::ptrdiff_t Off(std::size_t n) { return static_cast<std::ptrdiff_t>(n); }

Table Expand(const unsigned char* key, std::uint32_t bits) {
  Table table(rc6::kTableWords, 0xDEADBEEFu);
  rc6::ExpandKey(key, bits, table.data());
  return table;
}

// The published RC6-32/20 schedule for a key of 4c bytes (c = 1 to 8), written straight from its
// definition with modular indices: the table must match it for whole-word key lengths.
Table PublishedSchedule(const Bytes& key) {
  const std::size_t c = key.size() / 4;
  std::vector<std::uint32_t> l(c, 0);
  for (std::size_t k = 0; k < key.size(); ++k) {
    l[k / 4] |= static_cast<std::uint32_t>(key[k]) << (8 * (k % 4));
  }
  Table s(44);
  s[0] = 0xB7E15163u;
  for (std::size_t i = 1; i < 44; ++i) s[i] = s[i - 1] + 0x9E3779B9u;
  auto rotl = [](std::uint32_t x, std::uint32_t n) {
    n %= 32u;
    return n == 0 ? x : static_cast<std::uint32_t>((x << n) | (x >> (32u - n)));
  };
  std::uint32_t a = 0, b = 0;
  const std::size_t steps = 3 * (c > 44 ? c : 44);
  for (std::size_t k = 0; k < steps; ++k) {
    a = s[k % 44] = rotl(s[k % 44] + a + b, 3);
    b = l[k % c] = rotl(l[k % c] + a + b, a + b);
  }
  return s;
}

TEST(Rc6Schedule, MatchesThePublishedScheduleForWholeWords) {
  std::mt19937 rng(30);
  for (std::uint32_t words = 1; words <= 8; ++words) {
    const Bytes key = RandomBytes(rng, 4 * words);
    EXPECT_EQ(Expand(key.data(), 32 * words), PublishedSchedule(key)) << words;
  }
}

TEST(Rc6Schedule, ObjectUsesTheSchedule) {
  std::mt19937 rng(31);
  for (std::uint32_t bits : {0u, 31u, 32u, 100u, 128u, 192u, 256u, 4294967295u}) {
    const Bytes key = RandomBytes(rng, 32);
    const Table table = Expand(key.data(), bits);
    const vesk::util::RC6 object(key.data(), bits);
    const Bytes in = RandomBytes(rng, 16);
    unsigned char viaObject[16], viaTable[16];
    object.Encrypt(in.data(), viaObject);
    rc6::EncryptBlock(table.data(), in.data(), viaTable);
    EXPECT_EQ(0, std::memcmp(viaObject, viaTable, 16)) << bits;
  }
}

TEST(Rc6Schedule, DefaultObjectHasZeroTable) {
  const std::uint32_t zero[rc6::kTableWords] = {};
  const vesk::util::RC6 object;
  const unsigned char in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  unsigned char viaObject[16], viaTable[16];
  object.Encrypt(in, viaObject);
  rc6::EncryptBlock(zero, in, viaTable);
  EXPECT_EQ(0, std::memcmp(viaObject, viaTable, 16));
}

TEST(Rc6Schedule, LengthRulesOnTheTable) {
  std::mt19937 rng(32);
  const Bytes key = RandomBytes(rng, 64);
  EXPECT_EQ(Expand(key.data(), 136), Expand(key.data(), 128));
  EXPECT_EQ(Expand(key.data(), 300), Expand(key.data(), 256));
  EXPECT_EQ(Expand(key.data(), 512), Expand(key.data(), 256));
  EXPECT_EQ(Expand(key.data(), 4294967295u), Expand(key.data(), 256));
  const unsigned char zeroWord[4] = {};
  EXPECT_EQ(Expand(nullptr, 0), Expand(zeroWord, 32));
  EXPECT_EQ(Expand(nullptr, 8), Expand(zeroWord, 32));
  EXPECT_EQ(Expand(nullptr, 31), Expand(zeroWord, 32));
  EXPECT_NE(Expand(key.data(), 160), Expand(key.data(), 128));
}

using KernelFn = std::size_t (*)(const std::uint32_t*, const unsigned char*, unsigned char*,
                                 std::size_t);

struct PathCase {
  const char* name;
  rc6::Path path;
  std::size_t group;  // blocks per register group
  KernelFn encrypt;
  KernelFn decrypt;
};

class Rc6KernelTest : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    if (!rc6::PathSupported(GetParam().path)) {
      GTEST_SKIP() << GetParam().name << " is not supported on this processor";
    }
  }
};

// Block counts around group and pass edges (groups of 4, 8 and 16 blocks; passes of 8 groups,
// then 4, 2, 1) and around the 256 KiB from which the AVX-512 kernel prefetches.
const std::size_t kBlockCounts[] = {0,   1,    3,    4,    5,    7,     8,     9,    15,  16,  17,
                                    23,  24,   31,   32,   33,   47,    48,    63,   64,  65,  120,
                                    127, 128,  129,  191,  240,  255,   256,   257,  383, 511, 512,
                                    513, 1000, 2047, 2048, 2049, 16383, 16384, 16513};

TEST_P(Rc6KernelTest, MatchesScalarOnRandomBuffers) {
  std::mt19937 rng(41);
  for (std::size_t blocks : kBlockCounts) {
    const std::uint32_t bits = static_cast<std::uint32_t>(rng() % 300);
    const Bytes key = RandomBytes(rng, 32);
    const Table table = Expand(key.data(), bits);
    const std::size_t inOffset = rng() % 64;
    const std::size_t outOffset = rng() % 64;
    const std::size_t length = blocks * 16;
    const Bytes in = RandomBytes(rng, inOffset + length);
    const unsigned char* src = in.data() + inOffset;

    Bytes expectEnc(length), expectDec(length);
    rc6::EncryptBlocks(rc6::Path::kScalar, table.data(), src, expectEnc.data(), blocks);
    rc6::DecryptBlocks(rc6::Path::kScalar, table.data(), src, expectDec.data(), blocks);

    Bytes out(outOffset + length + 64, 0xC3);
    rc6::EncryptBlocks(GetParam().path, table.data(), src, out.data() + outOffset, blocks);
    EXPECT_TRUE(std::equal(expectEnc.begin(), expectEnc.end(), out.begin() + Off(outOffset)))
        << blocks;
    for (std::size_t k = outOffset + length; k < out.size(); ++k) ASSERT_EQ(out[k], 0xC3);

    rc6::DecryptBlocks(GetParam().path, table.data(), src, out.data() + outOffset, blocks);
    EXPECT_TRUE(std::equal(expectDec.begin(), expectDec.end(), out.begin() + Off(outOffset)))
        << blocks;
    for (std::size_t k = outOffset + length; k < out.size(); ++k) ASSERT_EQ(out[k], 0xC3);

    Bytes inPlace = in;
    unsigned char* p = inPlace.data() + inOffset;
    rc6::EncryptBlocks(GetParam().path, table.data(), p, p, blocks);
    EXPECT_TRUE(std::equal(expectEnc.begin(), expectEnc.end(), inPlace.begin() + Off(inOffset)))
        << blocks;
    rc6::DecryptBlocks(GetParam().path, table.data(), p, p, blocks);
    EXPECT_EQ(inPlace, in) << blocks;
  }
}

TEST_P(Rc6KernelTest, KernelDoesWholeGroupsOnly) {
  std::mt19937 rng(42);
  const Bytes key = RandomBytes(rng, 16);
  const Table table = Expand(key.data(), 128);
  for (std::size_t blocks : kBlockCounts) {
    const Bytes in = RandomBytes(rng, blocks * 16);
    for (KernelFn kernel : {GetParam().encrypt, GetParam().decrypt}) {
      Bytes out(blocks * 16 + 16, 0x3C);
      const std::size_t done = kernel(table.data(), in.data(), out.data(), blocks);
      EXPECT_EQ(done, blocks - blocks % GetParam().group) << blocks;
      for (std::size_t k = done * 16; k < out.size(); ++k) ASSERT_EQ(out[k], 0x3C) << blocks;
    }
  }
}

const PathCase kPaths[] = {
    {"Avx2", rc6::Path::kAvx2, 8, rc6::EncryptBlocksAvx2, rc6::DecryptBlocksAvx2},
    {"Avx512", rc6::Path::kAvx512, 16, rc6::EncryptBlocksAvx512, rc6::DecryptBlocksAvx512},
    {"Neon", rc6::Path::kNeon, 4, rc6::EncryptBlocksNeon, rc6::DecryptBlocksNeon},
};

INSTANTIATE_TEST_SUITE_P(Rc6, Rc6KernelTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Rc6Dispatch, BestPathIsSupportedAndScalarAlwaysIs) {
  EXPECT_TRUE(rc6::PathSupported(rc6::Path::kScalar));
  EXPECT_TRUE(rc6::PathSupported(rc6::BestPath()));
  if (rc6::PathSupported(rc6::Path::kAvx512)) {
    EXPECT_EQ(rc6::BestPath(), rc6::Path::kAvx512);
  } else if (rc6::PathSupported(rc6::Path::kAvx2)) {
    EXPECT_EQ(rc6::BestPath(), rc6::Path::kAvx2);
  } else if (rc6::PathSupported(rc6::Path::kNeon)) {
    EXPECT_EQ(rc6::BestPath(), rc6::Path::kNeon);
  }
}

}  // namespace
