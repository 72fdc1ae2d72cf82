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

}  // namespace
}  // namespace detail

WideString Utf8ToWideString(const char* text, int length) {
  if (text == nullptr) return WideString();
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = std::char_traits<char>::length(text);
    if (size > static_cast<size_t>(INT_MAX)) return WideString();
  }
  if (size == 0) return WideString();
  if (size <= detail::kShortText) return detail::ShortUtf8ToWide(text, size);
  WideString out;
  detail::AppendUtf8AsUtf16(out, text, size);
  return out;
}

WideString Utf8ToWideString(const NarrowString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return WideString();
  return Utf8ToWideString(text.data(), static_cast<int>(text.size()));
}

NarrowString WideStringToUtf8(const WideChar* text, int length) {
  if (text == nullptr) return NarrowString();
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = detail::MeasureWide(text);
    if (size > static_cast<size_t>(INT_MAX)) return NarrowString();
  }
  if (size == 0) return NarrowString();
  if (size <= detail::kShortText) return detail::ShortWideToUtf8(text, size);
  NarrowString out;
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
