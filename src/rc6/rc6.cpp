// RC6-32/20: key schedule, scalar block routine, buffer transforms and kernel dispatch.
#include <vesk/util/rc6.h>

#include "cpu/cpu.h"
#include "rc6/rc6_core.h"

namespace vesk {
namespace util {
namespace rc6 {
namespace {

constexpr std::uint32_t kP32 = 0xB7E15163u;
constexpr std::uint32_t kQ32 = 0x9E3779B9u;
constexpr int kRounds = 20;
constexpr std::uint32_t kMaxKeyBits = 256;
constexpr int kMaxKeyWords = 8;
constexpr int kMixSteps = 132;  // 3 * max(key words, table words); key words never exceed 8

inline std::uint32_t Rotl(std::uint32_t x, std::uint32_t n) {
  n &= 31u;
  return (x << n) | (x >> ((32u - n) & 31u));
}

inline std::uint32_t Rotr(std::uint32_t x, std::uint32_t n) {
  n &= 31u;
  return (x >> n) | (x << ((32u - n) & 31u));
}

inline std::uint32_t LoadLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLe32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// Zeroes the words through volatile stores, which the compiler must perform even though the array
// is dead afterwards.
void Wipe(std::uint32_t* words, int count) {
  volatile std::uint32_t* p = words;
  for (int k = 0; k < count; ++k) p[k] = 0;
}

// The transform of f(x) = x * (2x + 1) rotated left by 5, shared by both directions.
inline std::uint32_t Mix(std::uint32_t x) { return Rotl(x * (2u * x + 1u), 5); }
}  // namespace

void ExpandKey(const unsigned char* key, std::uint32_t keyBits, std::uint32_t* table) {
  std::uint32_t words[kMaxKeyWords] = {0, 0, 0, 0, 0, 0, 0, 0};
  const std::uint32_t bits = keyBits < kMaxKeyBits ? keyBits : kMaxKeyBits;
  const int count = static_cast<int>(bits / 32u);  // 0 to 8 whole words
  for (int k = 0; k < count; ++k) words[k] = LoadLe32(key + 4 * k);
  const int last = count > 0 ? count - 1 : 0;

  table[0] = kP32;
  for (int i = 1; i < kTableWords; ++i) table[i] = table[i - 1] + kQ32;

  std::uint32_t a = 0;
  std::uint32_t b = 0;
  int i = 0;
  int j = 0;
  for (int step = 0; step < kMixSteps; ++step) {
    a = table[i] = Rotl(table[i] + a + b, 3);
    b = words[j] = Rotl(words[j] + a + b, a + b);
    i = i == kTableWords - 1 ? 0 : i + 1;
    j = j == last ? 0 : j + 1;
  }
  Wipe(words, kMaxKeyWords);
}

void EncryptBlock(const std::uint32_t* table, const unsigned char* in, unsigned char* out) {
  std::uint32_t a = LoadLe32(in);
  std::uint32_t b = LoadLe32(in + 4) + table[0];
  std::uint32_t c = LoadLe32(in + 8);
  std::uint32_t d = LoadLe32(in + 12) + table[1];
  for (int i = 1; i <= kRounds; ++i) {
    const std::uint32_t t = Mix(b);
    const std::uint32_t u = Mix(d);
    const std::uint32_t na = Rotl(a ^ t, u) + table[2 * i];
    c = Rotl(c ^ u, t) + table[2 * i + 1];
    a = b;
    b = c;
    c = d;
    d = na;
  }
  StoreLe32(out, a + table[42]);
  StoreLe32(out + 4, b);
  StoreLe32(out + 8, c + table[43]);
  StoreLe32(out + 12, d);
}

void DecryptBlock(const std::uint32_t* table, const unsigned char* in, unsigned char* out) {
  std::uint32_t a = LoadLe32(in) - table[42];
  std::uint32_t b = LoadLe32(in + 4);
  std::uint32_t c = LoadLe32(in + 8) - table[43];
  std::uint32_t d = LoadLe32(in + 12);
  for (int i = kRounds; i >= 1; --i) {
    const std::uint32_t na = d;
    d = c;
    c = b;
    b = a;
    a = na;
    const std::uint32_t u = Mix(d);
    const std::uint32_t t = Mix(b);
    c = Rotr(c - table[2 * i + 1], t) ^ u;
    a = Rotr(a - table[2 * i], u) ^ t;
  }
  StoreLe32(out, a);
  StoreLe32(out + 4, b - table[0]);
  StoreLe32(out + 8, c);
  StoreLe32(out + 12, d - table[1]);
}

bool PathSupported(Path path) {
  const std::uint32_t features = cpu::Features();
  switch (path) {
    case Path::kScalar:
      return true;
    case Path::kAvx2:
      return Avx2KernelBuilt() && cpu::Runs(cpu::Unit::kRc6, cpu::Level::kAvx2, features);
    case Path::kAvx512:
      return Avx512KernelBuilt() && cpu::Runs(cpu::Unit::kRc6, cpu::Level::kAvx512, features);
    case Path::kNeon:
      return NeonKernelBuilt() && cpu::Runs(cpu::Unit::kRc6, cpu::Level::kNeon, features);
  }
  return false;
}

Path BestPath() {
  switch (cpu::Chosen(cpu::Unit::kRc6)) {
    case cpu::Level::kAvx512:
      if (Avx512KernelBuilt()) return Path::kAvx512;
      break;
    case cpu::Level::kAvx2:
      if (Avx2KernelBuilt()) return Path::kAvx2;
      break;
    case cpu::Level::kNeon:
      if (NeonKernelBuilt()) return Path::kNeon;
      break;
    default:
      break;
  }
  return Path::kScalar;
}

void EncryptBlocks(Path path, const std::uint32_t* table, const unsigned char* in,
                   unsigned char* out, std::size_t blocks) {
  std::size_t done = 0;
  if (path == Path::kAvx512) {
    done = EncryptBlocksAvx512(table, in, out, blocks);
  } else if (path == Path::kAvx2) {
    done = EncryptBlocksAvx2(table, in, out, blocks);
  } else if (path == Path::kNeon) {
    done = EncryptBlocksNeon(table, in, out, blocks);
  }
  for (; done < blocks; ++done) {
    EncryptBlock(table, in + done * kBlockBytes, out + done * kBlockBytes);
  }
}

void DecryptBlocks(Path path, const std::uint32_t* table, const unsigned char* in,
                   unsigned char* out, std::size_t blocks) {
  std::size_t done = 0;
  if (path == Path::kAvx512) {
    done = DecryptBlocksAvx512(table, in, out, blocks);
  } else if (path == Path::kAvx2) {
    done = DecryptBlocksAvx2(table, in, out, blocks);
  } else if (path == Path::kNeon) {
    done = DecryptBlocksNeon(table, in, out, blocks);
  }
  for (; done < blocks; ++done) {
    DecryptBlock(table, in + done * kBlockBytes, out + done * kBlockBytes);
  }
}

}  // namespace rc6

RC6::RC6() : table_() {}

RC6::RC6(const unsigned char* const key, ULong keyBits) { SetKey(key, keyBits); }

void RC6::SetKey(const unsigned char* key, ULong keyBits) { rc6::ExpandKey(key, keyBits, table_); }

ULong RC6::GetBlockSize() const { return static_cast<ULong>(rc6::kBlockBytes); }

void RC6::Encrypt(const unsigned char* const in, unsigned char* const out) const {
  rc6::EncryptBlock(table_, in, out);
}

void RC6::Decrypt(const unsigned char* const in, unsigned char* const out) const {
  rc6::DecryptBlock(table_, in, out);
}

bool RC6::Encrypt(const unsigned char* const in, ULong length, unsigned char* const out) const {
  if (length % rc6::kBlockBytes != 0) return false;
  if (length == 0) return true;
  rc6::EncryptBlocks(rc6::BestPath(), table_, in, out, length / rc6::kBlockBytes);
  return true;
}

bool RC6::Decrypt(const unsigned char* const in, ULong length, unsigned char* const out) const {
  if (length % rc6::kBlockBytes != 0) return false;
  if (length == 0) return true;
  rc6::DecryptBlocks(rc6::BestPath(), table_, in, out, length / rc6::kBlockBytes);
  return true;
}

}  // namespace util
}  // namespace vesk
