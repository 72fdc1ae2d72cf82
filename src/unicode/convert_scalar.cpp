// The scalar core of the conversion engine: one character at a time, exactly as the contract in
// <vesk/unicode/convert.h> says. Room and truncation tests compare counts (end - pos), never
// pointer sums past an end, so a target end before the target cursor counts as no room.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "unicode/convert_internal.h"
#include "unicode/utf8_tables.h"

namespace vesk {
namespace unicode {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

inline bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool IsSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Outcome of reading one UTF-16 character.
enum class Read16 { kValue, kTruncated, kIllegal };

// The UTF-16 reading rule: reads one character at s (s < se), sets v and advances s past it on
// kValue; leaves s unchanged otherwise. Looks at the unit after a high surrogate only when it
// lies before se.
inline Read16 ReadUTF16(const VeskUTF16*& s, const VeskUTF16* se, bool lenient, std::uint32_t& v) {
  const std::uint32_t u = s[0];
  if (IsHighSurrogate(u)) {
    if (se - s < 2) return Read16::kTruncated;
    const std::uint32_t w = s[1];
    if (IsLowSurrogate(w)) {
      v = ((u - 0xD800) << 10) + (w - 0xDC00) + 0x10000;
      s += 2;
      return Read16::kValue;
    }
    if (!lenient) return Read16::kIllegal;
  } else if (IsLowSurrogate(u)) {
    if (!lenient) return Read16::kIllegal;
  }
  v = u;
  s += 1;
  return Read16::kValue;
}

inline int UTF8Length(std::uint32_t v) {
  if (v < 0x80) return 1;
  if (v < 0x800) return 2;
  if (v < 0x10000) return 3;
  return 4;
}

// Writes v (at most U+10FFFF, or a surrogate value) as `length` bytes, last byte first.
inline void WriteUTF8(VeskUTF8* d, std::uint32_t v, int length) {
  switch (length) {
    case 4:
      d[3] = static_cast<VeskUTF8>(0x80 | (v & 0x3F));
      v >>= 6;
      [[fallthrough]];
    case 3:
      d[2] = static_cast<VeskUTF8>(0x80 | (v & 0x3F));
      v >>= 6;
      [[fallthrough]];
    case 2:
      d[1] = static_cast<VeskUTF8>(0x80 | (v & 0x3F));
      v >>= 6;
      [[fallthrough]];
    default:
      d[0] = static_cast<VeskUTF8>(UTF8LeadMark[length] | v);
  }
}

// Outcome of reading one UTF-8 sequence.
enum class Read8 { kValue, kTruncated, kIllegal };

// Reads one UTF-8 sequence at s (s < se) by the decoders' steps: truncation test with the
// announced length, then the well-formedness check, then the decoding rule. Sets v and the
// sequence length on kValue; s itself is not moved.
inline Read8 ReadUTF8(const VeskUTF8* s, const VeskUTF8* se, std::uint32_t& v, int& length) {
  const unsigned b0 = s[0];
  if (b0 < 0x80) {
    v = b0;
    length = 1;
    return Read8::kValue;
  }
  // The common well-formed two- and three-byte forms first, with the lead bytes whose second
  // byte may be any continuation byte (C2..DF; E1..EC, EE, EF): the checks below would find the
  // same value and length. Anything else, a cut sequence included, takes the general steps.
  if (b0 - 0xC2u < 0x1Eu && se - s >= 2) {
    const unsigned b1 = s[1];
    if ((b1 & 0xC0) == 0x80) {
      v = ((b0 & 0x1F) << 6) | (b1 & 0x3F);
      length = 2;
      return Read8::kValue;
    }
  } else if (b0 - 0xE1u < 0x0Fu && b0 != 0xED && se - s >= 3) {
    const unsigned b1 = s[1], b2 = s[2];
    if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
      v = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
      length = 3;
      return Read8::kValue;
    }
  } else if (b0 - 0xF0u < 0x05u && se - s >= 4) {
    // Four bytes, F0..F4 with three continuation bytes: well-formed exactly when the value lies
    // in U+10000..U+10FFFF (F0 80..8F is overlong, F4 90..BF above the range).
    // The three continuation bytes as one word (b1 lowest), tested and unpacked together.
    const std::uint32_t w = static_cast<std::uint32_t>(s[1]) |
                            static_cast<std::uint32_t>(s[2]) << 8 |
                            static_cast<std::uint32_t>(s[3]) << 16;
    if ((w & 0xC0C0C0u) == 0x808080u) {
      const std::uint32_t x =
          ((b0 & 0x07) << 18) | ((w & 0x3F) << 12) | ((w & 0x3F00) >> 2) | ((w >> 16) & 0x3F);
      if (x - 0x10000u <= 0xFFFFFu) {
        v = x;
        length = 4;
        return Read8::kValue;
      }
    }
  }
  const int n = UTF8TrailCount[b0];
  if (se - s <= n) return Read8::kTruncated;
  if (!IsWellFormedUTF8Sequence(s, n + 1)) return Read8::kIllegal;
  // Branching on the length keeps the loads of one sequence independent of each other.
  std::uint32_t x;
  switch (n) {
    case 1:
      x = (b0 << 6) + s[1];
      break;
    case 2:
      x = (((b0 << 6) + s[1]) << 6) + s[2];
      break;
    default:  // 3: the check refuses every longer form
      x = (((((b0 << 6) + s[1]) << 6) + s[2]) << 6) + s[3];
      break;
  }
  v = x - UTF8DecodeOffset[n];
  length = n + 1;
  return Read8::kValue;
}

}  // namespace

int ScalarUTF8toUTF16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target,
                      VeskUTF16* de) {
  const VeskUTF8* s = source;
  VeskUTF16* d = target;
  int result = ConvertOk;
  if (de - d >= se - s) {
    // Room for a unit per byte (two for a four-byte form) holds the whole source: well-formed
    // characters go without room tests until the first one that is not, which the steps below
    // take.
    while (s < se) {
      const unsigned b0 = s[0];
      if (b0 < 0x80) {
        // Eight ASCII bytes at once where they follow.
        std::uint64_t w;
        if (se - s >= 8 && ((std::memcpy(&w, s, 8), w) & 0x8080808080808080u) == 0) {
          for (int i = 0; i < 8; ++i) d[i] = static_cast<VeskUTF16>(s[i]);
          d += 8;
          s += 8;
          continue;
        }
        *d++ = static_cast<VeskUTF16>(b0);
        s += 1;
        continue;
      }
      std::uint32_t v;
      int length;
      if (ReadUTF8(s, se, v, length) != Read8::kValue) break;
      if (v <= 0xFFFF) {
        *d++ = static_cast<VeskUTF16>(v);
      } else {
        v -= 0x10000;
        d[0] = static_cast<VeskUTF16>(0xD800 + (v >> 10));
        d[1] = static_cast<VeskUTF16>(0xDC00 + (v & 0x3FF));
        d += 2;
      }
      s += length;
    }
  }
  while (s < se) {
    std::uint32_t v;
    int length;
    const Read8 r = ReadUTF8(s, se, v, length);
    if (r != Read8::kValue) {
      result = r == Read8::kTruncated ? ConvertSourceTruncated : ConvertSourceIllegal;
      break;
    }
    if (de - d < 1) {
      result = ConvertTargetFull;
      break;
    }
    if (v <= 0xFFFF) {
      *d++ = static_cast<VeskUTF16>(v);
    } else {
      if (de - d < 2) {
        result = ConvertTargetFull;
        break;
      }
      v -= 0x10000;
      d[0] = static_cast<VeskUTF16>(0xD800 + (v >> 10));
      d[1] = static_cast<VeskUTF16>(0xDC00 + (v & 0x3FF));
      d += 2;
    }
    s += length;
  }
  source = s;
  target = d;
  return result;
}

int ScalarUTF8toUTF32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target,
                      VeskUTF32* de) {
  const VeskUTF8* s = source;
  VeskUTF32* d = target;
  int result = ConvertOk;
  while (s < se) {
    std::uint32_t v;
    int length;
    const Read8 r = ReadUTF8(s, se, v, length);
    if (r != Read8::kValue) {
      result = r == Read8::kTruncated ? ConvertSourceTruncated : ConvertSourceIllegal;
      break;
    }
    if (de - d < 1) {
      result = ConvertTargetFull;
      break;
    }
    *d++ = v;
    s += length;
  }
  source = s;
  target = d;
  return result;
}

int ScalarUTF16toUTF8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target,
                      VeskUTF8* de, bool lenient) {
  const VeskUTF16* s = source;
  VeskUTF8* d = target;
  int result = ConvertOk;
  if ((de - d) / 3 >= se - s) {
    // Room for three bytes per unit (four for a pair) holds the whole source: units that are not
    // surrogates, and pairs, go without room tests until an unpaired surrogate or a final high
    // one, which the steps below take.
    while (s < se) {
      const std::uint32_t u = s[0];
      if (u < 0x80) {
        // Four ASCII units at once where they follow.
        std::uint64_t w;
        if (se - s >= 4 && ((std::memcpy(&w, s, 8), w) & 0xFF80FF80FF80FF80u) == 0) {
          for (int i = 0; i < 4; ++i) d[i] = static_cast<VeskUTF8>(s[i]);
          d += 4;
          s += 4;
          continue;
        }
        *d++ = static_cast<VeskUTF8>(u);
        s += 1;
        continue;
      }
      std::uint32_t v = u;
      const VeskUTF16* next = s + 1;
      if (u - 0xD800u < 0x800u) {
        if (u > 0xDBFF || se - s < 2 || s[1] - 0xDC00u >= 0x400u) break;
        v = ((u - 0xD800) << 10) + (s[1] - 0xDC00u) + 0x10000;
        next = s + 2;
      }
      const int length = UTF8Length(v);
      WriteUTF8(d, v, length);
      d += length;
      s = next;
    }
  }
  while (s < se) {
    const VeskUTF16* next = s;
    std::uint32_t v;
    const Read16 r = ReadUTF16(next, se, lenient, v);
    if (r != Read16::kValue) {
      result = r == Read16::kTruncated ? ConvertSourceTruncated : ConvertSourceIllegal;
      break;
    }
    const int length = UTF8Length(v);
    if (de - d < length) {
      result = ConvertTargetFull;
      break;
    }
    WriteUTF8(d, v, length);
    d += length;
    s = next;
  }
  source = s;
  target = d;
  return result;
}

int ScalarUTF16toUTF32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target,
                       VeskUTF32* de, bool lenient) {
  const VeskUTF16* s = source;
  VeskUTF32* d = target;
  int result = ConvertOk;
  while (s < se) {
    const VeskUTF16* next = s;
    std::uint32_t v;
    const Read16 r = ReadUTF16(next, se, lenient, v);
    if (r != Read16::kValue) {
      result = r == Read16::kTruncated ? ConvertSourceTruncated : ConvertSourceIllegal;
      break;
    }
    if (de - d < 1) {
      result = ConvertTargetFull;
      break;
    }
    *d++ = v;
    s = next;
  }
  source = s;
  target = d;
  return result;
}

int ScalarUTF32toUTF8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target,
                      VeskUTF8* de, bool lenient, bool& recorded) {
  const VeskUTF32* s = source;
  VeskUTF8* d = target;
  int result = ConvertOk;
  while (s < se) {
    std::uint32_t v = *s;
    if (!lenient && IsSurrogate(v)) {
      result = ConvertSourceIllegal;
      break;
    }
    if (v > 0x10FFFF) {
      v = kReplacement;
      recorded = true;
    }
    const int length = UTF8Length(v);
    if (de - d < length) {
      result = ConvertTargetFull;
      break;
    }
    WriteUTF8(d, v, length);
    d += length;
    ++s;
  }
  source = s;
  target = d;
  return result;
}

int ScalarUTF32toUTF16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target,
                       VeskUTF16* de, bool lenient, bool& recorded) {
  const VeskUTF32* s = source;
  VeskUTF16* d = target;
  int result = ConvertOk;
  while (s < se) {
    if (de - d < 1) {
      result = ConvertTargetFull;
      break;
    }
    std::uint32_t v = *s;
    if (v <= 0xFFFF) {
      if (IsSurrogate(v)) {
        if (!lenient) {
          result = ConvertSourceIllegal;
          break;
        }
        v = kReplacement;
      }
      *d++ = static_cast<VeskUTF16>(v);
    } else if (v > 0x10FFFF) {
      if (lenient) {
        *d++ = static_cast<VeskUTF16>(kReplacement);
      } else {
        recorded = true;
      }
    } else {
      if (de - d < 2) {
        result = ConvertTargetFull;
        break;
      }
      v -= 0x10000;
      d[0] = static_cast<VeskUTF16>(0xD800 + (v >> 10));
      d[1] = static_cast<VeskUTF16>(0xDC00 + (v & 0x3FF));
      d += 2;
    }
    ++s;
  }
  source = s;
  target = d;
  return result;
}

}  // namespace unicode
}  // namespace vesk
