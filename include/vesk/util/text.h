// Text utilities of vesk::util: trimming, case mapping, strict integer and boolean parsing,
// ToString, extraction of a NUL-terminated field from a byte range, and printf-style formatting.
//
// Every function works byte by byte under the process's current C locale (character classes and
// case tables at the time of the call); none changes the locale. None keeps state: any number of
// threads may call them at once on distinct arguments. Nothing throws except std::bad_alloc from
// the string container while a result is built.
#ifndef VESK_UTIL_TEXT_H
#define VESK_UTIL_TEXT_H

#include <vesk/config.h>

// Lets the compiler check a caller's printf-style arguments against the format. The library
// formats with its own engine on every platform, whose language is C99's plus the Microsoft
// sizes, so the check is the C99 one everywhere (gnu_printf on MinGW, where plain printf would
// mean the older Microsoft runtime's dialect, which reads %Lf as a double).
#if defined(__MINGW32__) && !defined(__clang__)
#define VESK_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(gnu_printf, format_index, first_argument)))
#elif defined(__GNUC__) || defined(__clang__)
#define VESK_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(printf, format_index, first_argument)))
#else
#define VESK_PRINTF_FORMAT(format_index, first_argument)
#endif

namespace vesk {
namespace util {

// Trim, ToUpper, ToLower.
//
// Trim returns the text without the leading and trailing bytes that isspace() calls white space;
// white space between the first and last kept byte stays. ToUpper/ToLower return the text with
// every byte mapped by toupper()/tolower(); the result has as many bytes as the text. The pointer
// overloads read up to the terminating NUL and accept a null pointer (empty result). The
// NarrowString overloads see the content only up to its first NUL byte.
VESK_API NarrowString Trim(const char* text);
VESK_API NarrowString Trim(const NarrowString& text);
VESK_API NarrowString ToUpper(const char* text);
VESK_API NarrowString ToUpper(const NarrowString& text);
VESK_API NarrowString ToLower(const char* text);
VESK_API NarrowString ToLower(const NarrowString& text);

// ParseString for integers.
//
// Reads exactly one base-10 integer from the NUL-terminated text, with optional white space
// (isspace()) before and after it. Signed types accept one leading '+' or '-'; unsigned types
// accept no sign. The number must fit the type, where long and unsigned long mean 32 bits on
// every platform (-2147483648..2147483647 and 0..4294967295, also where the native long is
// wider), short and unsigned short 16 bits, long long and unsigned long long 64 bits. Where
// std::int64_t/std::uint64_t are long/unsigned long (64-bit Linux), a value of those types picks
// the 32-bit overloads: pass a long long or unsigned long long for the 64-bit ranges.
//
// Returns true and stores the number in value, or returns false and leaves value untouched: for a
// null, empty or all-blank text, a missing digit, a sign on an unsigned type, any other byte
// behind the number (a second number, '.', an exponent, "0x", a suffix), or a number out of range.
// errno: once the text passes the leading checks (a signed text that is not blank, an unsigned
// text whose first non-blank byte is a digit) errno is set to 0, and to ERANGE when the number is
// beyond the 32-bit (long, unsigned long, int, unsigned int, short, unsigned short) or 64-bit
// (long long, unsigned long long) range; a 16-bit range failure leaves it 0. Earlier failures
// leave errno as it was.
VESK_API bool ParseString(const char* text, short& value);
VESK_API bool ParseString(const char* text, unsigned short& value);
VESK_API bool ParseString(const char* text, int& value);
VESK_API bool ParseString(const char* text, unsigned int& value);
VESK_API bool ParseString(const char* text, long& value);
VESK_API bool ParseString(const char* text, unsigned long& value);
VESK_API bool ParseString(const char* text, long long& value);
VESK_API bool ParseString(const char* text, unsigned long long& value);

// ParseString for bool: the text, trimmed and lowered as by Trim and ToLower, must be one of the
// words "0", "false", "no" (value = false) or "1", "true", "yes" (value = true). Returns false and
// leaves value untouched for a null text and for any other word.
VESK_API bool ParseString(const char* text, bool& value);

// ParseString of a byte range: the bytes from begin up to (not including) end, cut at the first
// NUL byte when there is one. begin and end lie in one buffer, begin <= end; an empty range (also
// two null pointers) gives an empty string.
VESK_API NarrowString ParseString(const char* begin, const char* end);

// ToString: "1" for true, "0" for false; a copy of a NarrowString with all its bytes.
VESK_API NarrowString ToString(bool value);
VESK_API NarrowString ToString(const NarrowString& text);

// FormatString: the printf-style formatting of format and the arguments behind it, of exactly
// its length (NUL bytes that a conversion writes are kept; there is no limit on the length). The
// same call gives the same text on every platform: the library formats with its own engine.
//
// The language: %[flags][width][.precision][size]conversion, with the flags - + space # 0, a
// width and a precision of digits or '*', the C99 sizes hh h l ll j z t L and conversions
// d i u o x X e E f F g G a A c s p %%, and the Microsoft additions:
//   - I64 (64 bits), I32 (32 bits) and I (the width of a pointer) on integer conversions;
//   - %ws, %S and %wc, %C: 16-bit WideChar text and characters (a surrogate pair is one
//     character); %ls and %lc take the compiler's wchar_t, %hs, %hS, %hc and %hC narrow text;
//   - %p prints the pointer in upper-case hex digits of its full width (0X before them with #);
//   - the 0 flag pads %s and %c with zeros, and %a without a precision prints every hex digit of
//     the mantissa.
// Output is C99's: two-digit exponents, inf and nan, correctly rounded decimals of any precision,
// with the decimal point of the current C locale. Wide text is converted to the current locale's
// multibyte encoding. A null %s or %ws text prints "(null)".
//
// The result is an empty string for a null format and for one that cannot be formatted: %n, an
// unknown conversion, a size the conversion does not take, a cut-off directive, a width or
// precision beyond INT_MAX, output longer than INT_MAX bytes, or wide text with a character the
// locale cannot represent (a lone surrogate included). Arguments behind a refused directive
// are never read.
//
// The compiler checks the arguments against the C99 forms. The Microsoft sizes and 16-bit wide
// text draw a -Wformat warning there: write %lld, %zu and %ls where they mean the same, or wrap
// the call in #pragma GCC diagnostic ignored "-Wformat" (with "-Wformat-extra-args").
VESK_API NarrowString FormatString(const char* format, ...) VESK_PRINTF_FORMAT(1, 2);

}  // namespace util
}  // namespace vesk

#endif  // VESK_UTIL_TEXT_H
