// vesk_basics: whole-string conversions between UTF-8, wide strings (16-bit units) and the
// multibyte encoding of the current C locale.
//
// Text arguments: a pointer with an int length converts exactly `length` bytes (units); NULs
// inside are converted like any other character. A negative length measures the text up to its
// terminating NUL byte (0 unit). A null pointer gives an empty result whatever the length. A
// string argument is converted whole, embedded NULs included. A text longer than INT_MAX bytes
// (units), given as a string or measured, gives an empty result.
//
// Nothing is reported and nothing throws except std::bad_alloc from the result string. All
// functions keep no state: any number of threads may call them at once. The locale-dependent
// ones use the process's current C locale at the time of the call and never change it.
#ifndef VESK_UTIL_STRING_CONVERT_H
#define VESK_UTIL_STRING_CONVERT_H

#include <vesk/config.h>

namespace vesk {
namespace util {

// UTF-8 <-> UTF-16, keeping what converts: the result ends just before the first UTF-8 sequence
// that is ill-formed (stray continuation byte, overlong form, encoded surrogate, value above
// U+10FFFF, five- or six-byte form) or cut off by the end of the text; everything before it is
// kept. A code point above U+FFFF becomes its surrogate pair.
VESK_API WideString Utf8ToWideString(const char* text, int length);
VESK_API WideString Utf8ToWideString(const NarrowString& text);

// UTF-16 -> UTF-8. An unpaired surrogate unit is written as the three-byte form of its own value
// (ED A0 80 .. ED BF BF, which Utf8ToWideString refuses); a high surrogate that is the last unit
// of the text is dropped. Text without unpaired surrogates survives the round trip unchanged.
VESK_API NarrowString WideStringToUtf8(const WideChar* text, int length);
VESK_API NarrowString WideStringToUtf8(const WideString& text);

// Locale multibyte <-> UTF-16, all or nothing: one character that is invalid, cut off, or not
// representable in the locale's encoding makes the whole result empty (as does an empty text).
//
// StringToWideString stores a character above U+FFFF as its surrogate pair; a character that no
// UTF-16 text can hold (above U+10FFFF, which some C libraries decode from five- and six-byte
// forms) counts as invalid. WideStringToString hands each unit to the C library by itself, except
// that where the platform's wchar_t is 32 bits a valid surrogate pair goes as the one character
// it stands for. A character the encoding answers with no bytes becomes one '?'.
VESK_API WideString StringToWideString(const char* text, int length);
VESK_API WideString StringToWideString(const NarrowString& text);
VESK_API NarrowString WideStringToString(const WideChar* text, int length);
VESK_API NarrowString WideStringToString(const WideString& text);

// UTF-8 <-> locale multibyte through a wide string. Utf8ToString keeps the UTF-8 text up to its
// first bad sequence (as Utf8ToWideString) and gives an empty result if any character of that
// part cannot be represented in the locale's encoding. StringToUtf8 gives an empty result for a
// text with any invalid or cut-off multibyte character. The pointer overload without a length
// stops at the first NUL.
VESK_API NarrowString Utf8ToString(const char* text, int length);
VESK_API NarrowString Utf8ToString(const char* text);
VESK_API NarrowString Utf8ToString(const NarrowString& text);
VESK_API NarrowString StringToUtf8(const char* text, int length);
VESK_API NarrowString StringToUtf8(const char* text);
VESK_API NarrowString StringToUtf8(const NarrowString& text);

}  // namespace util
}  // namespace vesk

#endif  // VESK_UTIL_STRING_CONVERT_H
