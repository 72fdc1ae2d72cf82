// Internal pieces of the RC6 cipher: the key schedule on a bare table, the scalar block routine,
// and the multi-block kernels with their run-time dispatch. The class in <vesk/util/rc6.h> is a
// thin shell around these; tests and benchmarks reach them directly to force a kernel.
#ifndef VESK_SRC_RC6_RC6_CORE_H
#define VESK_SRC_RC6_RC6_CORE_H

#include <cstddef>
#include <cstdint>

namespace vesk {
namespace util {
namespace rc6 {

// Number of words in the expanded key table (2 * 20 rounds + 4).
constexpr int kTableWords = 44;
// Bytes per block.
constexpr std::size_t kBlockBytes = 16;

// Fills table with the schedule of key (keyBits bits; whole 32-bit words only, at most 256 bits,
// fewer than 32 bits is the empty key). Reads at most 4 * (min(keyBits, 256) / 32) key bytes,
// none when that is 0 (key may then be null). The key-word scratch is wiped before returning.
void ExpandKey(const unsigned char* key, std::uint32_t keyBits, std::uint32_t* table);

// One 16-byte block; out may equal in (the block is read whole before anything is written).
void EncryptBlock(const std::uint32_t* table, const unsigned char* in, unsigned char* out);
void DecryptBlock(const std::uint32_t* table, const unsigned char* in, unsigned char* out);

// The code paths of the buffer transforms.
enum class Path { kScalar, kAvx2, kAvx512, kNeon };

// True when the path is compiled in and the processor (and operating system) supports it.
// kScalar is always supported.
bool PathSupported(Path path);

// The path of the level chosen for RC6 in this process (src/cpu): the fastest supported one
// unless VESK_FORCE_LEVEL asks for a lower level.
Path BestPath();

// Transforms blocks consecutive 16-byte blocks from in to out along path, which must be
// supported. The kernels handle whole register groups; the remaining blocks go through the scalar
// routine. out may equal in; no other overlap is allowed.
void EncryptBlocks(Path path, const std::uint32_t* table, const unsigned char* in,
                   unsigned char* out, std::size_t blocks);
void DecryptBlocks(Path path, const std::uint32_t* table, const unsigned char* in,
                   unsigned char* out, std::size_t blocks);

// Kernels. Each transforms the leading blocks of the buffer in whole groups of its register width
// (8 blocks for AVX2, 16 for AVX-512, 4 for NEON), loading every group whole before storing any of
// it, and returns how many blocks it did (a multiple of its group, at most blocks). They may only
// be called when their path is supported. A kernel that the compiler cannot build reports false
// from its *Built function and does nothing.
bool Avx2KernelBuilt();
std::size_t EncryptBlocksAvx2(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks);
std::size_t DecryptBlocksAvx2(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks);

bool Avx512KernelBuilt();
std::size_t EncryptBlocksAvx512(const std::uint32_t* table, const unsigned char* in,
                                unsigned char* out, std::size_t blocks);
std::size_t DecryptBlocksAvx512(const std::uint32_t* table, const unsigned char* in,
                                unsigned char* out, std::size_t blocks);

bool NeonKernelBuilt();
std::size_t EncryptBlocksNeon(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks);
std::size_t DecryptBlocksNeon(const std::uint32_t* table, const unsigned char* in,
                              unsigned char* out, std::size_t blocks);

}  // namespace rc6
}  // namespace util
}  // namespace vesk

#endif  // VESK_SRC_RC6_RC6_CORE_H
