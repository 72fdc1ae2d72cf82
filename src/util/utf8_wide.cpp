// Utf8ToWideString, WideStringToUtf8 and the engine-driving helpers behind them.
//
// The engine converts a large piece per call: UTF-8 into a stack buffer that is appended to the
// result, UTF-16 straight into the result string after a first piece on the stack. The first
// piece's output per input unit sizes the result once for the whole text. The result is the one
// that refilling a small scratch buffer pass after pass gives: a pass that ends with
// ConvertTargetFull always made progress and the next one resumes at the returned source cursor,
// so the passes together convert exactly what one call into an unbounded target converts, and
// stop at the same character.
//
// (Decoding goes through a stack buffer because making room in a char16_t string writes every
// new unit once more: appending from a cache-hot buffer is the cheaper of the two extra passes.
// Encoding sizes the byte string directly: its fill is a plain memset.)
//
// A short text takes one engine call straight into the result, sized for the most the text can
// give (a unit per byte; three bytes per unit) and then cut to what the call wrote: one
// allocation, no copy from a scratch buffer. One call into a target that cannot fill gives what
// the piece-wise passes give.
//
// A tiny text (up to 64 bytes or units) is converted here without the engine, whose entry and
// result sizing would cost more than the conversion. The decoder takes exactly the well-formed
// forms and stops at the first other sequence, a cut one included, where the engine stops; the
// encoder writes an unpaired surrogate as its three-byte form and drops a final high surrogate,
// as the engine does in lenient mode. So the result is the same.
#include <limits.h>
#include <stddef.h>

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <vesk/unicode/convert.h>
#include <vesk/util/string_convert.h>

#include "util/utf8_append.h"

namespace vesk {
namespace util {
namespace detail {
namespace {

// Units (bytes) of the result that one engine call fills. Large enough to make the per-call
// cost vanish, small enough that the piece stays in the first-level cache between being written
// and being copied or overwritten.
constexpr size_t kDecodePiece = 4096;
constexpr size_t kEncodePiece = 16384;
// Below this much free capacity the encoder grows the result before the next call.
constexpr size_t kEncodeMinRoom = 64;

// Raises s's capacity to hold `more` further elements, clamped to max_size() so that an
// estimate never becomes std::length_error.
template <class S>
void ReserveMore(S& s, unsigned long long more) {
  const unsigned long long limit = s.max_size();
  unsigned long long want = static_cast<unsigned long long>(s.size()) + more;
  if (want > limit) want = limit;
  if (want > s.capacity()) s.reserve(static_cast<size_t>(want));
}

// Gives back capacity that a generous first reservation left unused, keeping the result within
// the bounds that growing by appending would give.
template <class S>
void TrimCapacity(S& s) {
  if (s.capacity() - s.size() > s.size() / 2) s.shrink_to_fit();
}

// Units of output the rest of a text will likely need: the output per input unit so far
// projected over the input left, with an eighth to spare unless every input unit so far gave
// one output unit; never more than `most_per_unit` per input unit.
unsigned long long ProjectRest(size_t produced, size_t consumed, size_t left,
                               unsigned most_per_unit) {
  const unsigned long long most = static_cast<unsigned long long>(most_per_unit) * left;
  if (consumed == 0) return most;
  if (produced == consumed) return left;
  const unsigned long long projected = static_cast<unsigned long long>(produced) * left / consumed;
  const unsigned long long padded = projected + projected / 8 + kEncodeMinRoom;
  return padded < most ? padded : most;
}

}  // namespace

ConvertResult AppendUtf8AsUtf16(WideString& out, const char* text, size_t size) {
  const VeskUTF8* source = reinterpret_cast<const VeskUTF8*>(text);
  const VeskUTF8* const source_end = source + size;
  VeskUTF16 piece[kDecodePiece];
  ConvertResult result = ConvertOk;
  while (source < source_end) {
    VeskUTF16* target = piece;
    result = ConvertUTF8toUTF16(&source, source_end, &target, piece + kDecodePiece, ConvertLenient);
    const size_t written = static_cast<size_t>(target - piece);
    if (out.capacity() - out.size() < written) {
      // Size the result for the whole text from the units per byte so far; the first piece
      // decides it, and a text whose mix changes later grows again the same way.
      const size_t consumed = static_cast<size_t>(source - reinterpret_cast<const VeskUTF8*>(text));
      const size_t produced = out.size() + written;
      unsigned long long want = written;
      if (result == ConvertTargetFull) {
        want += ProjectRest(produced, consumed, static_cast<size_t>(source_end - source), 1);
      }
      ReserveMore(out, want);
    }
    out.append(piece, written);
    // A full piece holds at least kDecodePiece - 1 units, so ConvertTargetFull always comes with
    // progress; the test only guards the loop.
    if (result != ConvertTargetFull || written == 0) break;
  }
  TrimCapacity(out);
  return result;
}

ConvertResult AppendUtf16AsUtf8(NarrowString& out, const WideChar* text, size_t size,
                                ConvertFlags mode) {
  const VeskUTF16* source = text;
  const VeskUTF16* const source_end = source + size;
  // The first piece goes to a stack buffer: its bytes per unit tell how large the result grows,
  // so the string is sized once, and a short text is converted by this one call.
  VeskUTF8 head[kEncodePiece];
  VeskUTF8* head_end = head;
  ConvertResult result =
      ConvertUTF16toUTF8(&source, source_end, &head_end, head + kEncodePiece, mode);
  const size_t head_size = static_cast<size_t>(head_end - head);
  unsigned long long want = head_size;
  if (result == ConvertTargetFull) {
    want += ProjectRest(head_size, static_cast<size_t>(source - text),
                        static_cast<size_t>(source_end - source), 3);
  }
  ReserveMore(out, want);
  out.append(reinterpret_cast<const char*>(head), head_size);
  if (result != ConvertTargetFull || head_size == 0) return result;
  while (source < source_end) {
    const size_t left = static_cast<size_t>(source_end - source);
    // One unit gives at most three bytes (a pair gives four for two units).
    const size_t need = left > kEncodePiece / 3 ? kEncodePiece : left * 3;
    size_t avail = out.capacity() - out.size();
    if (avail < need && avail < kEncodeMinRoom) {
      ReserveMore(out, ProjectRest(out.size(), static_cast<size_t>(source - text), left, 3));
      avail = out.capacity() - out.size();
    }
    const size_t room = avail < need ? avail : need;
    const size_t start = out.size();
    out.resize(start + room);
    VeskUTF8* const first = reinterpret_cast<VeskUTF8*>(&out[0]) + start;
    VeskUTF8* target = first;
    result = ConvertUTF16toUTF8(&source, source_end, &target, first + room, mode);
    out.resize(start + static_cast<size_t>(target - first));
    // room is at least four bytes unless the string cannot grow any further, so
    // ConvertTargetFull comes with progress; the test only guards the loop.
    if (result != ConvertTargetFull || target == first) break;
  }
  TrimCapacity(out);
  return result;
}

size_t MeasureWide(const WideChar* text) { return std::char_traits<WideChar>::length(text); }

namespace {

// Texts of at most this many input units are short.
constexpr size_t kShortText = 256;

WideString ShortUtf8ToWide(const char* text, size_t size) {
  // A byte gives at most one unit (a four-byte sequence two for four bytes).
  WideString out(size, WideChar());
  const VeskUTF8* source = reinterpret_cast<const VeskUTF8*>(text);
  VeskUTF16* const first = &out[0];
  VeskUTF16* target = first;
  ConvertUTF8toUTF16(&source, source + size, &target, first + size, ConvertLenient);
  out.resize(static_cast<size_t>(target - first));
  return out;
}

NarrowString ShortWideToUtf8(const WideChar* text, size_t size) {
  // A unit gives at most three bytes (a pair four for two units).
  NarrowString out(3 * size, '\0');
  const VeskUTF16* source = text;
  VeskUTF8* const first = reinterpret_cast<VeskUTF8*>(&out[0]);
  VeskUTF8* target = first;
  ConvertUTF16toUTF8(&source, source + size, &target, first + 3 * size, ConvertLenient);
  out.resize(static_cast<size_t>(target - first));
  return out;
}

// Tiny texts: read in place, converted into a stack buffer with room to spare, and the result
// string made from that at its exact size (one allocation, no fill). The source is not copied:
// loading a copy just stored stalls on the stores. ASCII goes a block at a time: every block is
// written whole to the buffer and only its ASCII lead is kept. Reads stay before the text's
// end: blocks shrink near it, and a sequence's bytes that lie past it read as zero, which is no
// continuation byte.
constexpr size_t kTinyText = 64;
constexpr size_t kSpare = 16;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "tiny texts load words little-endian");

inline std::uint32_t Load32(const void* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
inline std::uint64_t Load64(const void* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
inline void Store16(void* p, std::uint32_t w) {
  const std::uint16_t h = static_cast<std::uint16_t>(w);
  std::memcpy(p, &h, sizeof h);
}
inline void Store32(void* p, std::uint32_t w) { std::memcpy(p, &w, sizeof w); }

// Number of ASCII bytes (units) that lead a block, from the mask of its others' bits.
inline size_t Lead(unsigned others, size_t block, unsigned bits_per_element) {
  return others == 0 ? block : static_cast<size_t>(__builtin_ctz(others)) / bits_per_element;
}
inline size_t Lead64(std::uint64_t others, size_t block, unsigned bits_per_element) {
  return others == 0 ? block : static_cast<size_t>(__builtin_ctzll(others)) / bits_per_element;
}

// Widen8 and Widen16 write 8 (16) bytes at s as units at d and return how many of them lead as
// ASCII. Narrow4 and Narrow8 write the ASCII units among 4 (8) at s as bytes at d (others as
// anything) and return how many lead as ASCII; Narrow16 does so for 16.
inline size_t Widen8(const VeskUTF8* s, VeskUTF16* d) {
  const std::uint64_t w = Load64(s);
#if defined(__SSE2__)
  const __m128i v = _mm_cvtsi64_si128(static_cast<long long>(w));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
#else
  for (int i = 0; i < 8; ++i) d[i] = static_cast<VeskUTF16>((w >> (8 * i)) & 0xFF);
#endif
  return Lead64(w & 0x8080808080808080u, 8, 8);
}

inline size_t Widen16(const VeskUTF8* s, VeskUTF16* d) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
  return Lead(static_cast<unsigned>(_mm_movemask_epi8(v)), 16, 1);
#else
  const size_t n = Widen8(s, d);
  return n < 8 ? n : 8 + Widen8(s + 8, d + 8);
#endif
}

inline size_t Narrow4(const VeskUTF16* s, VeskUTF8* d) {
  const std::uint64_t w = Load64(s);
  const std::uint64_t bytes = w & 0x00FF00FF00FF00FFu;
  const std::uint64_t packed = bytes | bytes >> 8;
  Store16(d, static_cast<std::uint32_t>(packed));
  Store16(d + 2, static_cast<std::uint32_t>(packed >> 32));
  return Lead64(w & 0xFF80FF80FF80FF80u, 4, 16);
}

inline size_t Narrow8(const VeskUTF16* s, VeskUTF8* d) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
  const __m128i ascii =
      _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x80)), _mm_setzero_si128());
  return Lead(~static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xFFFFu, 8, 2);
#else
  const size_t n = Narrow4(s, d);
  return n < 4 ? n : 4 + Narrow4(s + 4, d + 4);
#endif
}

inline size_t Narrow16(const VeskUTF16* s, VeskUTF8* d) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
  const __m128i high = _mm_set1_epi16(-0x80);
  const __m128i zero = _mm_setzero_si128();
  const __m128i ascii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero),
                                        _mm_cmpeq_epi16(_mm_and_si128(b, high), zero));
  return Lead(~static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xFFFFu, 16, 1);
#else
  const size_t n = Narrow8(s, d);
  return n < 8 ? n : 8 + Narrow8(s + 8, d + 8);
#endif
}

// Runs of two-byte characters (Latin, Greek, Cyrillic, Hebrew, Arabic words), eight at a time.
// Decode2Run decodes the two-byte characters (C2..DF and a continuation byte) that lead the 16
// bytes at s, writing 8 units at d, and returns how many lead (0..8); Encode2Run encodes the
// units of U+0080..U+07FF that lead the 8 units at s, writing 16 bytes at d, and returns how
// many lead. Without SSE2 both take none, and the characters go one by one.
#if defined(__SSE2__)
constexpr bool kTwoByteRuns = true;
inline size_t Decode2Run(const VeskUTF8* s, VeskUTF16* d) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i form = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xC0E0))),
                                       _mm_set1_epi16(static_cast<short>(0x80C0)));
  const __m128i overlong =
      _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1E)), _mm_setzero_si128());
  const unsigned good = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(overlong, form)));
  const __m128i units = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1F)), 6),
                                     _mm_srli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x3F00)), 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), units);
  return Lead(~good & 0xFFFFu, 8, 2);
}
inline size_t Encode2Run(const VeskUTF16* s, VeskUTF8* d) {
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i zero = _mm_setzero_si128();
  const __m128i below =
      _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
  const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(-0x80)), zero);
  const unsigned good = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(ascii, below)));
  const __m128i lead = _mm_or_si128(_mm_srli_epi16(u, 6), _mm_set1_epi16(0xC0));
  const __m128i cont = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(u, _mm_set1_epi16(0x3F)), 8),
                                    _mm_set1_epi16(static_cast<short>(0x8000)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(lead, cont));
  return Lead(~good & 0xFFFFu, 8, 2);
}
#else
constexpr bool kTwoByteRuns = false;
inline size_t Decode2Run(const VeskUTF8*, VeskUTF16*) { return 0; }
inline size_t Encode2Run(const VeskUTF16*, VeskUTF8*) { return 0; }
#endif

// Decodes [s, se) into d up to the first sequence that is not a valid form; returns the end of
// the units written. d has room for se - s + kSpare units.
VeskUTF16* DecodeTiny(const VeskUTF8* s, const VeskUTF8* const se, VeskUTF16* d) {
  for (;;) {
    const size_t left = static_cast<size_t>(se - s);
    size_t ascii;
    if (left >= 16) {
      ascii = Widen16(s, d);
      if (ascii == 16) {
        s += 16;
        d += 16;
        continue;
      }
    } else if (left >= 8) {
      ascii = Widen8(s, d);
      if (ascii == 8) {
        s += 8;
        d += 8;
        continue;
      }
    } else {
      ascii = 0;
      while (ascii < left && s[ascii] < 0x80) {
        d[ascii] = s[ascii];
        ++ascii;
      }
      if (ascii == left) return d + left;
    }
    s += ascii;
    d += ascii;
    // At a byte that is not ASCII, before se: characters that are not ASCII follow one another
    // here until the next ASCII byte or the end.
    for (;;) {
      const size_t rest = static_cast<size_t>(se - s);
      std::uint32_t w;
      if (rest >= 4) {
        w = Load32(s);
      } else if (rest > 0) {
        w = s[0];
        if (rest > 1) w |= static_cast<std::uint32_t>(s[1]) << 8;
        if (rest > 2) w |= static_cast<std::uint32_t>(s[2]) << 16;
      } else {
        return d;
      }
      if ((w & 0x80) == 0) {
        // One ASCII byte between others (a space between words) is taken here; two go back to
        // the blocks.
        if ((w & 0x8000) == 0) break;
        *d++ = static_cast<VeskUTF16>(w & 0x7F);
        s += 1;
        continue;
      }
      if (kTwoByteRuns && (w & 0xC0E0C0E0) == 0x80C080C0 && rest >= 16) {
        // Two two-byte forms, maybe a run of them.
        const size_t n = Decode2Run(s, d);
        if (n != 0) {
          s += 2 * n;
          d += n;
          continue;
        }
      }
      if ((w & 0xC0E0) == 0x80C0 && (w & 0x1E) != 0) {
        // C2..DF and a continuation byte.
        *d++ = static_cast<VeskUTF16>((w & 0x1F) << 6 | ((w >> 8) & 0x3F));
        s += 2;
      } else if ((w & 0xC0C0F0) == 0x8080E0) {
        // E0..EF and two continuation bytes: neither overlong nor a surrogate.
        const std::uint32_t v = (w & 0x0F) << 12 | ((w >> 2) & 0xFC0) | ((w >> 16) & 0x3F);
        if (v < 0x800 || v - 0xD800 < 0x800) return d;
        *d++ = static_cast<VeskUTF16>(v);
        s += 3;
      } else if ((w & 0xC0C0C0F8) == 0x808080F0) {
        // F0..F7 and three continuation bytes: U+10000..U+10FFFF.
        const std::uint32_t v =
            ((w & 0x07) << 18 | (w & 0x3F00) << 4 | ((w >> 10) & 0xFC0) | ((w >> 24) & 0x3F)) -
            0x10000;
        if (v > 0xFFFFF) return d;
        d[0] = static_cast<VeskUTF16>(0xD800 + (v >> 10));
        d[1] = static_cast<VeskUTF16>(0xDC00 + (v & 0x3FF));
        d += 2;
        s += 4;
      } else {
        return d;
      }
    }
  }
}

// Encodes [s, se), not empty, into d as WideStringToUtf8 does; returns the end of the bytes
// written. d has room for 3 * (se - s) + kSpare bytes.
VeskUTF8* EncodeTiny(const VeskUTF16* s, const VeskUTF16* const se, VeskUTF8* d) {
  // A text that starts with a unit that is not ASCII (CJK, emoji) starts in the unit loop.
  bool block = *s < 0x80;
  for (;;) {
    const size_t left = static_cast<size_t>(se - s);
    size_t ascii = 0;
    if (!block) {
      block = true;
    } else if (left >= 16) {
      ascii = Narrow16(s, d);
      if (ascii == 16) {
        s += 16;
        d += 16;
        continue;
      }
    } else if (left >= 8) {
      ascii = Narrow8(s, d);
      if (ascii == 8) {
        s += 8;
        d += 8;
        continue;
      }
    } else if (left >= 4) {
      ascii = Narrow4(s, d);
      if (ascii == 4) {
        s += 4;
        d += 4;
        continue;
      }
    } else {
      while (ascii < left && s[ascii] < 0x80) {
        d[ascii] = static_cast<VeskUTF8>(s[ascii]);
        ++ascii;
      }
      if (ascii == left) return d + left;
    }
    s += ascii;
    d += ascii;
    while (s < se) {
      const std::uint32_t u = *s;
      if (u < 0x80) {
        // As in DecodeTiny: one ASCII unit between others here, two back to the blocks.
        if (se - s < 2 || s[1] < 0x80) break;
        *d++ = static_cast<VeskUTF8>(u);
        s += 1;
        continue;
      }
      if (u < 0x800) {
        if (kTwoByteRuns && se - s >= 8 && s[1] - 0x80u < 0x780u) {
          // Two two-byte forms, a run of them (at least those two) eight units at a time.
          const size_t n = Encode2Run(s, d);
          s += n;
          d += 2 * n;
          continue;
        }
        Store16(d, 0x80C0 | u >> 6 | (u & 0x3F) << 8);
        d += 2;
        s += 1;
        continue;
      }
      if (u - 0xD800 < 0x400) {
        // A high surrogate: the last unit is dropped, one before a low surrogate pairs with it.
        if (se - s == 1) return d;
        const std::uint32_t low = s[1] - 0xDC00u;
        if (low < 0x400) {
          const std::uint32_t v = ((u - 0xD800) << 10) + low + 0x10000;
          Store32(d, 0x808080F0 | v >> 18 | ((v >> 12) & 0x3F) << 8 | ((v >> 6) & 0x3F) << 16 |
                         (v & 0x3F) << 24);
          d += 4;
          s += 2;
          continue;
        }
      }
      // Any other unit, an unpaired surrogate too, as its three-byte form.
      Store32(d, 0x8080E0 | u >> 12 | ((u >> 6) & 0x3F) << 8 | (u & 0x3F) << 16);
      d += 3;
      s += 1;
    }
    if (s == se) return d;
  }
}

WideString TinyUtf8ToWide(const char* text, size_t size) {
  VeskUTF16 units[kTinyText + kSpare];
  const VeskUTF8* const source = reinterpret_cast<const VeskUTF8*>(text);
  const VeskUTF16* const end = DecodeTiny(source, source + size, units);
  return WideString(units, static_cast<size_t>(end - units));
}

NarrowString TinyWideToUtf8(const WideChar* text, size_t size) {
  VeskUTF8 bytes[3 * kTinyText + kSpare];
  const VeskUTF8* const end = EncodeTiny(text, text + size, bytes);
  return NarrowString(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - bytes));
}

// The conversions of a text of `size` bytes (units), at most INT_MAX, that both overloads run:
// the string overload calls here directly, not through the exported pointer overload.
WideString Utf8ToWide(const char* text, size_t size) {
  if (size == 0) return WideString();
  if (size <= kTinyText) return TinyUtf8ToWide(text, size);
  if (size <= kShortText) return ShortUtf8ToWide(text, size);
  WideString out;
  AppendUtf8AsUtf16(out, text, size);
  return out;
}

NarrowString WideToUtf8(const WideChar* text, size_t size) {
  if (size == 0) return NarrowString();
  if (size <= kTinyText) return TinyWideToUtf8(text, size);
  if (size <= kShortText) return ShortWideToUtf8(text, size);
  NarrowString out;
  // Lenient: an unpaired surrogate becomes its own three-byte form, a final high surrogate is
  // dropped (ConvertSourceTruncated); either way the bytes written so far are the result.
  AppendUtf16AsUtf8(out, text, size, ConvertLenient);
  return out;
}

}  // namespace
}  // namespace detail

WideString Utf8ToWideString(const char* text, int length) {
  if (text == nullptr) return WideString();
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = std::char_traits<char>::length(text);
    if (size > static_cast<size_t>(INT_MAX)) return WideString();
  }
  return detail::Utf8ToWide(text, size);
}

WideString Utf8ToWideString(const NarrowString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return WideString();
  return detail::Utf8ToWide(text.data(), text.size());
}

NarrowString WideStringToUtf8(const WideChar* text, int length) {
  if (text == nullptr) return NarrowString();
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = detail::MeasureWide(text);
    if (size > static_cast<size_t>(INT_MAX)) return NarrowString();
  }
  return detail::WideToUtf8(text, size);
}

NarrowString WideStringToUtf8(const WideString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return NarrowString();
  return detail::WideToUtf8(text.data(), text.size());
}

}  // namespace util
}  // namespace vesk
