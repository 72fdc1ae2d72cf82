// vesk_basics: the RC6 block cipher (RC6-32/20: 32-bit words, 20 rounds, 16-byte blocks).
#ifndef VESK_UTIL_RC6_H
#define VESK_UTIL_RC6_H

#include <vesk/config.h>

namespace vesk {
namespace util {

// RC6 holds one expanded key (44 words) and encrypts or decrypts 16-byte blocks with it, one block
// at a time or a whole buffer of independent blocks (electronic-codebook mode: no chaining, no
// initialisation vector, no padding).
//
// Keys. SetKey and the keyed constructor take the key length in BITS, not bytes, and use only
// whole 32-bit little-endian words of the key, at most eight of them:
//  - with keyBits a multiple of 32 from 32 to 256 the table is that of the published RC6-32/20
//    schedule for the key of keyBits / 8 bytes (128-, 192- and 256-bit keys included);
//  - the 1 to 31 trailing bits of a length that is not a multiple of 32 are ignored (a 17-byte key
//    given as 136 bits keys exactly like its first 16 bytes given as 128 bits);
//  - a length above 256 bits keys as its first 256 bits; bytes from 32 on are never read;
//  - a length below 32 bits gives the table of the empty key (one zero word): that table does not
//    depend on the key bytes at all, and the key pointer is not read and may be null.
// The key pointer must address at least 4 * (min(keyBits, 256) / 32) bytes; it needs no alignment.
// SetKey cannot fail. The key words it copies are wiped before it returns.
//
// Value type. The object allocates nothing and is trivially copyable: a copy is an independent
// cipher with the same key, and keying either object later leaves the other unchanged. A
// default-constructed object holds an all-zero table; key it before use.
//
// Threads. The transforms are const and only read the table, so any number of threads may use one
// keyed object at once; SetKey and assignment must not overlap any other use of the object.
class VESK_API RC6 {
 public:
  // An unkeyed cipher with an all-zero table.
  RC6();
  // Same as SetKey(key, keyBits) on a new object.
  RC6(const unsigned char* const key, ULong keyBits);
  RC6(const RC6&) = default;
  RC6& operator=(const RC6&) = default;

  // Replaces the whole table by the schedule of key (keyBits bits; see above).
  void SetKey(const unsigned char* key, ULong keyBits);

  // Always 16, keyed or not.
  ULong GetBlockSize() const;

  // Transforms one 16-byte block from in to out. out may equal in (all 16 input bytes are read
  // before any output byte is written); other overlaps are not supported.
  void Encrypt(const unsigned char* const in, unsigned char* const out) const;
  void Decrypt(const unsigned char* const in, unsigned char* const out) const;

  // Transforms length bytes from in to out, each 16-byte block on its own. Returns false, reading
  // and writing nothing, when length is not a multiple of 16; returns true at once for length 0
  // (the pointers are not used and may be null). Otherwise in and out must each address length
  // bytes and exactly length bytes of out are written. out may equal in; other overlaps are not
  // supported.
  bool Encrypt(const unsigned char* const in, ULong length, unsigned char* const out) const;
  bool Decrypt(const unsigned char* const in, ULong length, unsigned char* const out) const;

 private:
  ULong table_[44];
};

}  // namespace util
}  // namespace vesk

#endif  // VESK_UTIL_RC6_H
