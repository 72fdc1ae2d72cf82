// RC6 with a 128-bit key: one block, then a whole buffer in place.
#include <cstdio>
#include <cstring>

#include <vesk/util/rc6.h>

int main() {
  // keyBits counts bits: 16 bytes are a 128-bit key. Real keys come from a key store or a key
  // derivation function, never from the source code.
  unsigned char key[16];
  for (unsigned i = 0; i < sizeof key; ++i) key[i] = static_cast<unsigned char>(i * 17 + 3);
  const vesk::util::RC6 cipher(key, 128);

  unsigned char block[16] = "sixteen bytes!!";
  unsigned char sealed[16], opened[16];
  cipher.Encrypt(block, sealed);
  cipher.Decrypt(sealed, opened);
  std::printf("block round trip: %s\n", std::memcmp(block, opened, 16) == 0 ? "ok" : "FAILED");

  // Buffers are a whole number of 16-byte blocks, each encrypted on its own (ECB); in place works.
  unsigned char buffer[64];
  for (unsigned i = 0; i < sizeof buffer; ++i) buffer[i] = static_cast<unsigned char>(i);
  const bool sealed_ok = cipher.Encrypt(buffer, sizeof buffer, buffer);
  const bool opened_ok = cipher.Decrypt(buffer, sizeof buffer, buffer);
  bool same = true;
  for (unsigned i = 0; i < sizeof buffer; ++i) same = same && buffer[i] == i;
  std::printf("buffer round trip: %s\n", sealed_ok && opened_ok && same ? "ok" : "FAILED");

  // A length that is not a multiple of the block size is refused and nothing is written.
  const bool refused = !cipher.Encrypt(buffer, 15, buffer);
  std::printf("15-byte buffer refused: %s\n", refused ? "yes" : "no");
  return std::memcmp(block, opened, 16) == 0 && sealed_ok && opened_ok && same && refused ? 0 : 1;
}
