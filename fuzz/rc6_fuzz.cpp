// Differential fuzz target for RC6: every supported kernel against the scalar routine, in place
// and not, the round trip, and the public buffer forms against the block forms. The input is a
// 4-byte little-endian key length in bits, then up to 32 key bytes (only the whole words that the
// length asks for are handed over, in a heap block of exactly that size), then the data.
#include <vesk/util/rc6.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "rc6/rc6_core.h"

namespace {

namespace rc6 = vesk::util::rc6;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t bits =
      static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
      (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
  data += 4;
  size -= 4;
  const std::size_t keyBytes = 4 * ((bits < 256 ? bits : 256) / 32);
  if (size < keyBytes) return 0;
  std::unique_ptr<unsigned char[]> key(keyBytes ? new unsigned char[keyBytes] : nullptr);
  if (keyBytes) std::memcpy(key.get(), data, keyBytes);
  data += keyBytes;
  size -= keyBytes;

  std::uint32_t table[rc6::kTableWords];
  rc6::ExpandKey(key.get(), bits, table);
  const vesk::util::RC6 cipher(key.get(), bits);

  const std::size_t blocks = size / 16;
  const std::size_t length = blocks * 16;
  const std::vector<unsigned char> in(data, data + length);
  std::vector<unsigned char> scalarEnc(length + 1), scalarDec(length + 1);
  rc6::EncryptBlocks(rc6::Path::kScalar, table, in.data(), scalarEnc.data(), blocks);
  rc6::DecryptBlocks(rc6::Path::kScalar, table, in.data(), scalarDec.data(), blocks);

  for (rc6::Path path : {rc6::Path::kAvx2, rc6::Path::kAvx512, rc6::Path::kNeon}) {
    if (!rc6::PathSupported(path)) continue;
    std::vector<unsigned char> out(length + 1);
    rc6::EncryptBlocks(path, table, in.data(), out.data(), blocks);
    Check(std::memcmp(out.data(), scalarEnc.data(), length) == 0);
    rc6::DecryptBlocks(path, table, out.data(), out.data(), blocks);
    Check(std::memcmp(out.data(), in.data(), length) == 0);
    rc6::DecryptBlocks(path, table, in.data(), out.data(), blocks);
    Check(std::memcmp(out.data(), scalarDec.data(), length) == 0);
  }

  // The public forms: the buffer transform equals the block transform per block.
  std::vector<unsigned char> viaBuffer(length + 1), viaBlocks(length + 1);
  Check(cipher.Encrypt(in.data(), static_cast<vesk::ULong>(length), viaBuffer.data()));
  for (std::size_t k = 0; k < length; k += 16) cipher.Encrypt(&in[k], &viaBlocks[k]);
  Check(std::memcmp(viaBuffer.data(), viaBlocks.data(), length) == 0);
  Check(std::memcmp(viaBuffer.data(), scalarEnc.data(), length) == 0);
  if (size % 16 != 0) {
    Check(!cipher.Encrypt(data, static_cast<vesk::ULong>(size), viaBuffer.data()));
  }
  return 0;
}
