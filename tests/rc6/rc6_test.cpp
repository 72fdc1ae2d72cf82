// Tests of vesk::util::RC6 through its public interface: the published RC6-32/20 vectors, the
// key-length rules, the buffer forms' length checks and exact writes, in-place use and copying.
#include <vesk/util/rc6.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using vesk::ULong;
using vesk::util::RC6;
using Bytes = std::vector<unsigned char>;

static_assert(std::is_trivially_copyable<RC6>::value, "RC6 is a plain value type");
static_assert(sizeof(RC6) == 44 * 4, "RC6 holds the 44-word table and nothing else");

Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
    out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(k, 2), nullptr, 16)));
  }
  return out;
}

Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

// Encryption of a fixed set of blocks: two ciphers with equal tables give equal bytes, and any
// difference in the table shows up here.
Bytes Fingerprint(const RC6& cipher) {
  std::mt19937 rng(12345);
  const Bytes plain = RandomBytes(rng, 16 * 8);
  Bytes out(plain.size());
  for (std::size_t k = 0; k < plain.size(); k += 16) cipher.Encrypt(&plain[k], &out[k]);
  return out;
}

// Published RC6-32/20 test vectors: R. L. Rivest, M. J. B. Robshaw, R. Sidney, Y. L. Yin, "The RC6
// Block Cipher", version 1.1 (August 1998), Appendix A, as also shipped with the RC6 submission to
// the AES process. Byte strings in printed order, first byte first.
struct Vector {
  const char* name;
  const char* key;
  const char* plain;
  const char* cipher;
};

const Vector kVectors[] = {
    {"Zero128", "00000000000000000000000000000000", "00000000000000000000000000000000",
     "8fc3a53656b1f778c129df4e9848a41e"},
    {"Mixed128", "0123456789abcdef0112233445566778", "02132435465768798a9bacbdcedfe0f1",
     "524e192f4715c6231f51f6367ea43f18"},
    {"Zero192", "000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "6cd61bcb190b30384e8a3f168690ae82"},
    {"Mixed192", "0123456789abcdef0112233445566778899aabbccddeeff0",
     "02132435465768798a9bacbdcedfe0f1", "688329d019e505041e52e92af95291d4"},
    {"Zero256", "0000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "8f5fbd0510d15fa893fa3fda6e857ec2"},
    {"Mixed256", "0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe",
     "02132435465768798a9bacbdcedfe0f1", "c8241816f0d7e48920ad16a1674e5d48"},
};

class PublishedVectorTest : public ::testing::TestWithParam<Vector> {};

TEST_P(PublishedVectorTest, BlockFormsMatch) {
  const Bytes key = FromHex(GetParam().key);
  const Bytes plain = FromHex(GetParam().plain);
  const Bytes cipher = FromHex(GetParam().cipher);
  const RC6 rc6(key.data(), static_cast<ULong>(key.size() * 8));
  Bytes out(16);
  rc6.Encrypt(plain.data(), out.data());
  EXPECT_EQ(out, cipher);
  rc6.Decrypt(cipher.data(), out.data());
  EXPECT_EQ(out, plain);
}

TEST_P(PublishedVectorTest, BufferFormsMatchAndSetKeyEqualsConstructor) {
  const Bytes key = FromHex(GetParam().key);
  const Bytes plain = FromHex(GetParam().plain);
  const Bytes cipher = FromHex(GetParam().cipher);
  RC6 rc6;
  rc6.SetKey(key.data(), static_cast<ULong>(key.size() * 8));
  // Forty copies of the block so that the vectorised paths are exercised too.
  Bytes in, expected;
  for (int k = 0; k < 40; ++k) {
    in.insert(in.end(), plain.begin(), plain.end());
    expected.insert(expected.end(), cipher.begin(), cipher.end());
  }
  Bytes out(in.size());
  ASSERT_TRUE(rc6.Encrypt(in.data(), static_cast<ULong>(in.size()), out.data()));
  EXPECT_EQ(out, expected);
  ASSERT_TRUE(rc6.Decrypt(expected.data(), static_cast<ULong>(expected.size()), out.data()));
  EXPECT_EQ(out, in);
}

INSTANTIATE_TEST_SUITE_P(Rc6, PublishedVectorTest, ::testing::ValuesIn(kVectors),
                         [](const ::testing::TestParamInfo<Vector>& info) {
                           return std::string(info.param.name);
                         });

TEST(Rc6Object, BlockSizeIsSixteenKeyedOrNot) {
  const RC6 unkeyed;
  EXPECT_EQ(unkeyed.GetBlockSize(), 16u);
  const unsigned char key[16] = {1, 2, 3};
  const RC6 keyed(key, 128);
  EXPECT_EQ(keyed.GetBlockSize(), 16u);
}

TEST(Rc6Object, DefaultConstructedObjectsAreDeterministic) {
  const RC6 a;
  const RC6 b;
  EXPECT_EQ(Fingerprint(a), Fingerprint(b));
  const unsigned char key[16] = {};
  EXPECT_NE(Fingerprint(a), Fingerprint(RC6(key, 128)));
}

// Key-length rules: each case keys with `bits` over `bytes` key bytes (all random) and must give
// the same table as keying with the first `sameBytes` bytes as sameBytes * 8 bits.
struct LengthRule {
  const char* name;
  ULong bits;
  std::size_t bytes;
  std::size_t sameBytes;
};

const LengthRule kLengthRules[] = {
    {"Bits136As128", 136, 17, 16},         {"Bits159As128", 159, 20, 16},
    {"Bits255As224", 255, 32, 28},         {"Bits33As32", 33, 5, 4},
    {"Bits300As256", 300, 64, 32},         {"Bits512As256", 512, 64, 32},
    {"BitsMaxAs256", 4294967295u, 64, 32},
};

class KeyLengthRuleTest : public ::testing::TestWithParam<LengthRule> {};

TEST_P(KeyLengthRuleTest, OnlyWholeWordsUpTo256BitsCount) {
  std::mt19937 rng(GetParam().bits);
  const Bytes key = RandomBytes(rng, GetParam().bytes);
  const RC6 actual(key.data(), GetParam().bits);
  const RC6 expected(key.data(), static_cast<ULong>(GetParam().sameBytes * 8));
  EXPECT_EQ(Fingerprint(actual), Fingerprint(expected));
}

INSTANTIATE_TEST_SUITE_P(Rc6, KeyLengthRuleTest, ::testing::ValuesIn(kLengthRules),
                         [](const ::testing::TestParamInfo<LengthRule>& info) {
                           return std::string(info.param.name);
                         });

TEST(Rc6Key, NextWholeWordDoesCount) {
  // The ignored trailing bits above must not hide a real dependence on the key length.
  std::mt19937 rng(7);
  const Bytes key = RandomBytes(rng, 20);
  EXPECT_NE(Fingerprint(RC6(key.data(), 128)), Fingerprint(RC6(key.data(), 160)));
}

TEST(Rc6Key, BytesFrom32OnAreIgnored) {
  std::mt19937 rng(8);
  Bytes a = RandomBytes(rng, 64);
  Bytes b = a;
  for (std::size_t k = 32; k < b.size(); ++k) b[k] = static_cast<unsigned char>(~b[k]);
  for (ULong bits : {300u, 512u, 4294967295u}) {
    EXPECT_EQ(Fingerprint(RC6(a.data(), bits)), Fingerprint(RC6(b.data(), bits))) << bits;
  }
}

TEST(Rc6Key, ShortKeysAreTheEmptyKey) {
  // The empty key is a single zero word: the table of four zero bytes keyed as 32 bits.
  const unsigned char zeroWord[4] = {0, 0, 0, 0};
  const Bytes empty = Fingerprint(RC6(zeroWord, 32));
  std::mt19937 rng(9);
  const Bytes junk = RandomBytes(rng, 4);
  for (ULong bits : {0u, 8u, 31u}) {
    EXPECT_EQ(Fingerprint(RC6(nullptr, bits)), empty) << bits;
    EXPECT_EQ(Fingerprint(RC6(junk.data(), bits)), empty) << bits;
    RC6 rekeyed(junk.data(), 32);
    rekeyed.SetKey(nullptr, bits);
    EXPECT_EQ(Fingerprint(rekeyed), empty) << bits;
  }
  EXPECT_NE(Fingerprint(RC6(junk.data(), 32)), empty);
}

TEST(Rc6Key, ReadsExactlyTheWholeKeyWords) {
  // Each key lives in a heap block of exactly 4 * min(bits, 256) / 32 bytes, so that a read past
  // it is caught by the address sanitizer.
  for (ULong bits :
       {32u, 64u, 100u, 128u, 136u, 191u, 192u, 255u, 256u, 257u, 300u, 512u, 4294967295u}) {
    const std::size_t size = 4 * ((bits < 256 ? bits : 256) / 32);
    std::unique_ptr<unsigned char[]> key(new unsigned char[size]);
    for (std::size_t k = 0; k < size; ++k) key[k] = static_cast<unsigned char>(k * 37 + 1);
    const RC6 exact(key.get(), bits);
    const Bytes copy(key.get(), key.get() + size);
    EXPECT_EQ(Fingerprint(exact), Fingerprint(RC6(copy.data(), static_cast<ULong>(size * 8))))
        << bits;
  }
}

TEST(Rc6Key, RekeyingReplacesTheWholeTable) {
  std::mt19937 rng(10);
  const Bytes k1 = RandomBytes(rng, 32);
  const Bytes k2 = RandomBytes(rng, 16);
  RC6 rc6(k1.data(), 256);
  rc6.SetKey(k2.data(), 128);
  EXPECT_EQ(Fingerprint(rc6), Fingerprint(RC6(k2.data(), 128)));
}

TEST(Rc6Copy, CopiesStayIndependentAfterRekeying) {
  std::mt19937 rng(11);
  const Bytes k1 = RandomBytes(rng, 24);
  const Bytes k2 = RandomBytes(rng, 32);
  RC6 source(k1.data(), 192);
  const Bytes before = Fingerprint(source);
  RC6 assigned;
  assigned = source;
  RC6 constructed(source);
  EXPECT_EQ(Fingerprint(assigned), before);
  EXPECT_EQ(Fingerprint(constructed), before);

  source.SetKey(k2.data(), 256);
  EXPECT_EQ(Fingerprint(source), Fingerprint(RC6(k2.data(), 256)));
  EXPECT_EQ(Fingerprint(assigned), before);
  EXPECT_EQ(Fingerprint(constructed), before);

  // And the other way round: keying the copy leaves the source alone.
  assigned.SetKey(k2.data(), 128);
  EXPECT_EQ(Fingerprint(constructed), before);
  EXPECT_EQ(Fingerprint(source), Fingerprint(RC6(k2.data(), 256)));
}

class Rc6Buffer : public ::testing::Test {
 protected:
  Rc6Buffer() {
    std::mt19937 rng(21);
    const Bytes key = RandomBytes(rng, 16);
    rc6_.SetKey(key.data(), 128);
  }
  RC6 rc6_;
};

TEST_F(Rc6Buffer, RefusesPartialBlocksWithoutWriting) {
  std::mt19937 rng(22);
  const Bytes in = RandomBytes(rng, 64);
  for (ULong length : {1u, 15u, 17u, 33u, 63u, 4294967295u}) {
    Bytes out(64, 0xA5);
    if (length <= in.size()) {
      EXPECT_FALSE(rc6_.Encrypt(in.data(), length, out.data())) << length;
      EXPECT_FALSE(rc6_.Decrypt(in.data(), length, out.data())) << length;
      EXPECT_EQ(out, Bytes(64, 0xA5)) << length;
    }
    // The length is checked before either pointer is used.
    EXPECT_FALSE(rc6_.Encrypt(nullptr, length, nullptr)) << length;
    EXPECT_FALSE(rc6_.Decrypt(nullptr, length, nullptr)) << length;
  }
}

TEST_F(Rc6Buffer, AcceptsEmptyBuffersWithoutTouchingThem) {
  EXPECT_TRUE(rc6_.Encrypt(nullptr, 0, nullptr));
  EXPECT_TRUE(rc6_.Decrypt(nullptr, 0, nullptr));
  const Bytes in(16, 0x11);
  Bytes out(16, 0xA5);
  EXPECT_TRUE(rc6_.Encrypt(in.data(), 0, out.data()));
  EXPECT_TRUE(rc6_.Decrypt(in.data(), 0, out.data()));
  EXPECT_EQ(out, Bytes(16, 0xA5));
}

// Block counts around the vector group sizes (8 and 16 blocks, in passes of up to 128 groups).
const std::size_t kBlockCounts[] = {1,  2,   7,   8,   9,   15,  16,  17,   31,   33,  64,
                                    65, 127, 128, 129, 255, 256, 257, 1023, 1024, 1031};

TEST_F(Rc6Buffer, EqualsBlockFormAndWritesExactlyLength) {
  std::mt19937 rng(23);
  for (std::size_t blocks : kBlockCounts) {
    const std::size_t length = blocks * 16;
    const Bytes in = RandomBytes(rng, length);
    Bytes expected(length);
    for (std::size_t k = 0; k < length; k += 16) rc6_.Encrypt(&in[k], &expected[k]);
    Bytes out(length + 64, 0x5A);
    ASSERT_TRUE(rc6_.Encrypt(in.data(), static_cast<ULong>(length), out.data()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << blocks;
    EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(length), out.end()), Bytes(64, 0x5A))
        << blocks;

    Bytes back(length + 64, 0x5A);
    ASSERT_TRUE(rc6_.Decrypt(expected.data(), static_cast<ULong>(length), back.data()));
    EXPECT_TRUE(std::equal(in.begin(), in.end(), back.begin())) << blocks;
    EXPECT_EQ(Bytes(back.begin() + static_cast<std::ptrdiff_t>(length), back.end()),
              Bytes(64, 0x5A))
        << blocks;
  }
}

TEST_F(Rc6Buffer, IdenticalBlocksGiveIdenticalOutput) {
  Bytes in(32);
  for (std::size_t k = 0; k < 16; ++k) in[k] = in[k + 16] = static_cast<unsigned char>(k * 9);
  Bytes out(32);
  ASSERT_TRUE(rc6_.Encrypt(in.data(), 32, out.data()));
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, out.begin() + 16));
  EXPECT_NE(Bytes(out.begin(), out.begin() + 16), Bytes(in.begin(), in.begin() + 16));
}

TEST_F(Rc6Buffer, InPlaceEqualsSeparateOutput) {
  std::mt19937 rng(24);
  for (std::size_t blocks : {std::size_t{1}, std::size_t{4}, std::size_t{129}, std::size_t{300}}) {
    const std::size_t length = blocks * 16;
    const Bytes in = RandomBytes(rng, length);
    Bytes separate(length);
    ASSERT_TRUE(rc6_.Encrypt(in.data(), static_cast<ULong>(length), separate.data()));
    Bytes buffer = in;
    ASSERT_TRUE(rc6_.Encrypt(buffer.data(), static_cast<ULong>(length), buffer.data()));
    EXPECT_EQ(buffer, separate) << blocks;
    ASSERT_TRUE(rc6_.Decrypt(buffer.data(), static_cast<ULong>(length), buffer.data()));
    EXPECT_EQ(buffer, in) << blocks;
  }
}

TEST_F(Rc6Buffer, BlockFormsWorkInPlace) {
  const Bytes key = FromHex(kVectors[1].key);
  const RC6 rc6(key.data(), 128);
  Bytes block = FromHex(kVectors[1].plain);
  rc6.Encrypt(block.data(), block.data());
  EXPECT_EQ(block, FromHex(kVectors[1].cipher));
  rc6.Decrypt(block.data(), block.data());
  EXPECT_EQ(block, FromHex(kVectors[1].plain));
}

TEST(Rc6RoundTrip, RandomKeysAndUnalignedBuffers) {
  std::mt19937 rng(25);
  for (int round = 0; round < 50; ++round) {
    const ULong bits = static_cast<ULong>(rng() % 300);
    const Bytes key = RandomBytes(rng, 40);
    const RC6 rc6(key.data(), bits);
    const std::size_t length = (rng() % 200) * 16;
    const std::size_t offset = rng() % 16;
    const Bytes in = RandomBytes(rng, length + offset);
    Bytes mid(length + offset + 1), back(length + offset + 3);
    ASSERT_TRUE(rc6.Encrypt(in.data() + offset, static_cast<ULong>(length), mid.data() + 1));
    ASSERT_TRUE(rc6.Decrypt(mid.data() + 1, static_cast<ULong>(length), back.data() + 3));
    EXPECT_TRUE(
        std::equal(in.begin() + static_cast<std::ptrdiff_t>(offset), in.end(), back.begin() + 3))
        << "bits " << bits << " length " << length;
  }
}

TEST(Rc6Threads, OneKeyedObjectServesSeveralThreads) {
  std::mt19937 rng(26);
  const Bytes key = RandomBytes(rng, 32);
  const RC6 shared(key.data(), 256);
  const Bytes in = RandomBytes(rng, 16 * 700);
  Bytes expected(in.size());
  ASSERT_TRUE(shared.Encrypt(in.data(), static_cast<ULong>(in.size()), expected.data()));
  std::vector<Bytes> outs(4, Bytes(in.size()));
  std::vector<std::thread> threads;
  for (auto& out : outs) {
    threads.emplace_back([&shared, &in, &out] {
      for (int k = 0; k < 20; ++k) {
        Bytes mid(in.size());
        shared.Encrypt(in.data(), static_cast<ULong>(in.size()), mid.data());
        shared.Decrypt(mid.data(), static_cast<ULong>(mid.size()), out.data());
        if (out != in) return;
        out = mid;
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& out : outs) EXPECT_EQ(out, expected);
}

}  // namespace
