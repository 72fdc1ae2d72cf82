// The engine's three constant tables and its UTF-8 well-formedness check. Internal: nothing here
// is exported from the module.
#pragma once

#include <cstdint>

#include <vesk/unicode/convert.h>

namespace vesk {
namespace unicode {

// Number of continuation bytes that a lead byte announces. A continuation byte (80..BF) where a
// lead is expected announces 0; F8..FB announce 4 and FC..FF announce 5, so the decoders'
// truncation test treats them as the start of five- and six-byte forms (which the
// well-formedness check then refuses).
inline constexpr std::int8_t UTF8TrailCount[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 00..0F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 10..1F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 20..2F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 30..3F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40..4F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 50..5F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 60..6F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 70..7F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 80..8F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 90..9F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // A0..AF
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // B0..BF
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // C0..CF
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // D0..DF
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // E0..EF
    3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,  // F0..FF
};

// What the marks of a sequence with that many continuation bytes add to the value that the
// decoders assemble (shift left by 6 and add each byte), modulo 2^32.
inline constexpr std::uint32_t UTF8DecodeOffset[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                                      0x03C82080u, 0xFA082080u, 0x82082080u};

// Lead-byte mark by sequence length in bytes; the encoders use lengths 1 to 4.
inline constexpr std::uint8_t UTF8LeadMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// True when the `length` bytes at `sequence` are one well-formed UTF-8 sequence. The length is
// not compared with the lead byte: callers pass UTF8TrailCount[lead] + 1, and for such calls
// exactly the well-formed sequences of the Unicode Standard pass (no overlong forms, no encoded
// surrogates, nothing above U+10FFFF, nothing longer than four bytes). The whole sequence must
// lie in readable memory.
inline bool IsWellFormedUTF8Sequence(const VeskUTF8* sequence, int length) {
  if (length < 1 || length > 4) return false;
  const unsigned b0 = sequence[0];
  if (length == 4 && (sequence[3] < 0x80 || sequence[3] > 0xBF)) return false;
  if (length >= 3 && (sequence[2] < 0x80 || sequence[2] > 0xBF)) return false;
  if (length >= 2) {
    const unsigned b1 = sequence[1];
    unsigned lo = 0x80, hi = 0xBF;
    switch (b0) {
      case 0xE0:
        lo = 0xA0;
        break;
      case 0xED:
        hi = 0x9F;
        break;
      case 0xF0:
        lo = 0x90;
        break;
      case 0xF4:
        hi = 0x8F;
        break;
      default:
        break;
    }
    if (b1 < lo || b1 > hi) return false;
  }
  if ((b0 >= 0x80 && b0 <= 0xC1) || b0 > 0xF4) return false;
  return true;
}

}  // namespace unicode
}  // namespace vesk
