// Whole-text UTF-8 <-> UTF-16 conversion straight into a result string, shared by the UTF-8 and
// the locale conversions.
#pragma once

#include <stddef.h>

#include <vesk/config.h>
#include <vesk/unicode/convert.h>

namespace vesk {
namespace util {
namespace detail {

// Appends the UTF-16 form of the `size` bytes at `text` to `out`, converting with the engine
// until it stops, and returns the engine's final answer: ConvertOk when the whole text was
// converted, ConvertSourceIllegal or ConvertSourceTruncated when it stopped at a sequence it
// refuses (everything before that sequence is appended). The output equals what any sequence of
// ConvertUTF8toUTF16 calls through a scratch buffer produces. `out` must be empty on entry.
ConvertResult AppendUtf8AsUtf16(WideString& out, const char* text, size_t size);

// Appends the UTF-8 form of the `size` units at `text` to `out` in the given mode and returns
// the engine's final answer (ConvertOk, ConvertSourceTruncated for a final high surrogate, and in
// strict mode ConvertSourceIllegal for an unpaired surrogate). `out` must be empty on entry.
ConvertResult AppendUtf16AsUtf8(NarrowString& out, const WideChar* text, size_t size,
                                ConvertFlags mode);

// Length of a 0-terminated wide text in units.
size_t MeasureWide(const WideChar* text);

}  // namespace detail
}  // namespace util
}  // namespace vesk
