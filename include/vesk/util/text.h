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

// Lets the compiler check a caller's printf-style arguments against the format. On MinGW the
// Microsoft runtime formats, so its dialect (ms_printf) is the one to check against.
#if defined(__MINGW32__) && !defined(__clang__) && !defined(_UCRT)
#define VESK_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(ms_printf, format_index, first_argument)))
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

// FormatString: the output of the C runtime's printf-family formatting of format and the
// arguments behind it, of exactly its length (NUL bytes that a conversion writes are kept; there
// is no limit on the length). A null format, or one that the runtime cannot format, gives an
// empty string. The format language and its locale-dependent parts (such as the decimal point)
// are the platform C library's.
VESK_API NarrowString FormatString(const char* format, ...) VESK_PRINTF_FORMAT(1, 2);

}  // namespace util
}  // namespace vesk

#endif  // VESK_UTIL_TEXT_H
