// RC6 benchmarks: buffer transforms (64 KiB and 16 MiB) along every dispatch path the processor
// supports and through the public class, single blocks and key setup, side by side with Crypto++
// (ECB_Mode<RC6>, its RC6 block object) and memcpy as the ceiling.
#include <benchmark/benchmark.h>
#include <cryptopp/modes.h>
#include <cryptopp/rc6.h>
#include <vesk/util/rc6.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "rc6/rc6_core.h"

namespace {

namespace rc6 = vesk::util::rc6;

const unsigned char kKey[32] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x12, 0x23,
                                0x34, 0x45, 0x56, 0x67, 0x78, 0x89, 0x9a, 0xab, 0xbc, 0xcd, 0xde,
                                0xef, 0xf0, 0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe};

std::vector<unsigned char> Data(std::size_t n) {
  std::vector<unsigned char> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<unsigned char>(k * 131 + 7);
  return v;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

template <bool Encrypt>
void BM_Rc6Path(benchmark::State& state, rc6::Path path) {
  if (!rc6::PathSupported(path)) {
    state.SkipWithError("path not supported on this processor");
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  std::uint32_t table[rc6::kTableWords];
  rc6::ExpandKey(kKey, 128, table);
  const std::vector<unsigned char> in = Data(bytes);
  std::vector<unsigned char> out(bytes);
  for (auto _ : state) {
    if (Encrypt) {
      rc6::EncryptBlocks(path, table, in.data(), out.data(), bytes / 16);
    } else {
      rc6::DecryptBlocks(path, table, in.data(), out.data(), bytes / 16);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, bytes);
}

void BM_Rc6EncryptPath(benchmark::State& state, rc6::Path path) { BM_Rc6Path<true>(state, path); }
void BM_Rc6DecryptPath(benchmark::State& state, rc6::Path path) { BM_Rc6Path<false>(state, path); }

template <bool Encrypt>
void BM_Rc6Buffer(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  const vesk::util::RC6 cipher(kKey, 128);
  const std::vector<unsigned char> in = Data(bytes);
  std::vector<unsigned char> out(bytes);
  for (auto _ : state) {
    const bool ok = Encrypt
                        ? cipher.Encrypt(in.data(), static_cast<vesk::ULong>(bytes), out.data())
                        : cipher.Decrypt(in.data(), static_cast<vesk::ULong>(bytes), out.data());
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  SetBytes(state, bytes);
}

template <bool Encrypt>
void BM_CryptoppEcb(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  typename std::conditional<Encrypt, CryptoPP::ECB_Mode<CryptoPP::RC6>::Encryption,
                            CryptoPP::ECB_Mode<CryptoPP::RC6>::Decryption>::type mode(kKey, 16);
  const std::vector<unsigned char> in = Data(bytes);
  std::vector<unsigned char> out(bytes);
  for (auto _ : state) {
    mode.ProcessData(out.data(), in.data(), bytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, bytes);
}

void BM_Memcpy(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  const std::vector<unsigned char> in = Data(bytes);
  std::vector<unsigned char> out(bytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), bytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, bytes);
}

template <bool Encrypt>
void BM_Rc6Block(benchmark::State& state) {
  const vesk::util::RC6 cipher(kKey, 128);
  unsigned char block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (auto _ : state) {
    if (Encrypt) {
      cipher.Encrypt(block, block);
    } else {
      cipher.Decrypt(block, block);
    }
    benchmark::DoNotOptimize(block);
  }
  SetBytes(state, 16);
}

template <bool Encrypt>
void BM_CryptoppBlock(benchmark::State& state) {
  typename std::conditional<Encrypt, CryptoPP::RC6::Encryption, CryptoPP::RC6::Decryption>::type
      cipher(kKey, 16);
  unsigned char block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (auto _ : state) {
    cipher.ProcessBlock(block);
    benchmark::DoNotOptimize(block);
  }
  SetBytes(state, 16);
}

void BM_Rc6SetKey(benchmark::State& state) {
  vesk::util::RC6 cipher;
  const vesk::ULong bits = static_cast<vesk::ULong>(state.range(0));
  for (auto _ : state) {
    cipher.SetKey(kKey, bits);
    benchmark::DoNotOptimize(&cipher);
    benchmark::ClobberMemory();
  }
}

void BM_CryptoppSetKey(benchmark::State& state) {
  CryptoPP::ECB_Mode<CryptoPP::RC6>::Encryption mode;
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) / 8;
  for (auto _ : state) {
    mode.SetKey(kKey, bytes);
    benchmark::DoNotOptimize(&mode);
    benchmark::ClobberMemory();
  }
}

constexpr std::int64_t k64K = 64 << 10;
constexpr std::int64_t k16M = 16 << 20;

BENCHMARK_CAPTURE(BM_Rc6EncryptPath, Scalar, rc6::Path::kScalar)->Arg(k64K)->Arg(k16M);
BENCHMARK_CAPTURE(BM_Rc6EncryptPath, Avx2, rc6::Path::kAvx2)->Arg(k64K)->Arg(k16M);
BENCHMARK_CAPTURE(BM_Rc6EncryptPath, Avx512, rc6::Path::kAvx512)->Arg(k64K)->Arg(k16M);
BENCHMARK_CAPTURE(BM_Rc6EncryptPath, Neon, rc6::Path::kNeon)->Arg(k64K)->Arg(k16M);
BENCHMARK_CAPTURE(BM_Rc6DecryptPath, Scalar, rc6::Path::kScalar)->Arg(k64K)->Arg(k16M);
BENCHMARK_CAPTURE(BM_Rc6DecryptPath, Avx2, rc6::Path::kAvx2)->Arg(k64K)->Arg(k16M);
BENCHMARK_CAPTURE(BM_Rc6DecryptPath, Avx512, rc6::Path::kAvx512)->Arg(k64K)->Arg(k16M);
BENCHMARK_CAPTURE(BM_Rc6DecryptPath, Neon, rc6::Path::kNeon)->Arg(k64K)->Arg(k16M);
BENCHMARK(BM_Rc6Buffer<true>)->Name("BM_Rc6EncryptBuffer")->Arg(k64K)->Arg(k16M);
BENCHMARK(BM_Rc6Buffer<false>)->Name("BM_Rc6DecryptBuffer")->Arg(k64K)->Arg(k16M);
BENCHMARK(BM_CryptoppEcb<true>)->Name("BM_CryptoppEcbEncrypt")->Arg(k64K)->Arg(k16M);
BENCHMARK(BM_CryptoppEcb<false>)->Name("BM_CryptoppEcbDecrypt")->Arg(k64K)->Arg(k16M);
BENCHMARK(BM_Memcpy)->Arg(k64K)->Arg(k16M);
BENCHMARK(BM_Rc6Block<true>)->Name("BM_Rc6EncryptBlock");
BENCHMARK(BM_Rc6Block<false>)->Name("BM_Rc6DecryptBlock");
BENCHMARK(BM_CryptoppBlock<true>)->Name("BM_CryptoppEncryptBlock");
BENCHMARK(BM_CryptoppBlock<false>)->Name("BM_CryptoppDecryptBlock");
BENCHMARK(BM_Rc6SetKey)->Arg(128)->Arg(256);
BENCHMARK(BM_CryptoppSetKey)->Arg(128)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
