// Utf8ToWideString, WideStringToUtf8 and the engine-driving helpers behind them.
//
// The engine converts straight into the result string, a cache-sized piece at a time. The
// result is the one that refilling a small scratch buffer pass after pass gives: a pass that
// ends with ConvertTargetFull always made progress and the next one resumes at the returned
// source cursor, so the passes together convert exactly what one call into an unbounded target
// converts, and stop at the same character.
#include <limits.h>
#include <stddef.h>

#include <string>

#include <vesk/unicode/convert.h>
#include <vesk/util/string_convert.h>

#include "util/utf8_append.h"

namespace vesk {
namespace util {
namespace detail {
namespace {

// Units (bytes) of the result that one engine call fills. Large enough to make the per-call
// cost vanish, small enough that the piece stays in the first-level cache between being sized
// and being written.
constexpr size_t kDecodePiece = 8192;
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

}  // namespace

ConvertResult AppendUtf8AsUtf16(WideString& out, const char* text, size_t size) {
  const VeskUTF8* source = reinterpret_cast<const VeskUTF8*>(text);
  const VeskUTF8* const source_end = source + size;
  // A sequence of n bytes gives at most n units (four bytes give a surrogate pair), so the
  // result never outgrows this and the pieces below never reallocate.
  out.reserve(size);
  ConvertResult result = ConvertOk;
  while (source < source_end) {
    const size_t start = out.size();
    const size_t left = static_cast<size_t>(source_end - source);
    const size_t room = left < kDecodePiece ? left : kDecodePiece;
    out.resize(start + room);
    VeskUTF16* const first = &out[start];
    VeskUTF16* target = first;
    result = ConvertUTF8toUTF16(&source, source_end, &target, first + room, ConvertLenient);
    out.resize(start + static_cast<size_t>(target - first));
    // A piece of `left` units holds all that is left; a smaller one is full after at least
    // room - 1 units, so ConvertTargetFull always comes with progress.
    if (result != ConvertTargetFull || target == first) break;
  }
  TrimCapacity(out);
  return result;
}

ConvertResult AppendUtf16AsUtf8(NarrowString& out, const WideChar* text, size_t size,
                                ConvertFlags mode) {
  const VeskUTF16* source = text;
  const VeskUTF16* const source_end = source + size;
  // Every unit but a dropped final high surrogate gives at least one byte.
  ReserveMore(out, size);
  ConvertResult result = ConvertOk;
  while (source < source_end) {
    const size_t left = static_cast<size_t>(source_end - source);
    // One unit gives at most three bytes (a pair gives four for two units).
    const size_t need = left > kEncodePiece / 3 ? kEncodePiece : left * 3;
    size_t avail = out.capacity() - out.size();
    if (avail < need && avail < kEncodeMinRoom) {
      // Estimate what the rest needs from the bytes per unit so far, never above three per unit.
      const unsigned long long done = static_cast<unsigned long long>(source - text);
      unsigned long long estimate = 3ull * left;
      if (done > 0) {
        const unsigned long long scaled = out.size() * static_cast<unsigned long long>(left) / done;
        const unsigned long long padded = scaled + scaled / 8 + need;
        if (padded < estimate) estimate = padded;
      }
      ReserveMore(out, estimate);
      avail = out.capacity() - out.size();
    }
    const size_t room = avail < need ? avail : need;
    const size_t start = out.size();
    out.resize(start + room);
    VeskUTF8* const first = reinterpret_cast<VeskUTF8*>(&out[0]) + start;
    VeskUTF8* target = first;
    result = ConvertUTF16toUTF8(&source, source_end, &target, first + room, mode);
    out.resize(start + static_cast<size_t>(target - first));
    if (result != ConvertTargetFull || target == first) break;
  }
  TrimCapacity(out);
  return result;
}

size_t MeasureWide(const WideChar* text) { return std::char_traits<WideChar>::length(text); }

}  // namespace detail

WideString Utf8ToWideString(const char* text, int length) {
  WideString out;
  if (text == nullptr) return out;
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = std::char_traits<char>::length(text);
    if (size > static_cast<size_t>(INT_MAX)) return out;
  }
  if (size == 0) return out;
  detail::AppendUtf8AsUtf16(out, text, size);
  return out;
}

WideString Utf8ToWideString(const NarrowString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return WideString();
  return Utf8ToWideString(text.data(), static_cast<int>(text.size()));
}

NarrowString WideStringToUtf8(const WideChar* text, int length) {
  NarrowString out;
  if (text == nullptr) return out;
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = detail::MeasureWide(text);
    if (size > static_cast<size_t>(INT_MAX)) return out;
  }
  if (size == 0) return out;
  // Lenient: an unpaired surrogate becomes its own three-byte form, a final high surrogate is
  // dropped (ConvertSourceTruncated); either way the bytes written so far are the result.
  detail::AppendUtf16AsUtf8(out, text, size, ConvertLenient);
  return out;
}

NarrowString WideStringToUtf8(const WideString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return NarrowString();
  return WideStringToUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace util
}  // namespace vesk
