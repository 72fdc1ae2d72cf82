// POSIX backend of the C runtime services: the Microsoft runtime's number conversions and
// formatting rules, built on the C library; character classes and multibyte conversion are the
// C library's own under the current locale; the byte tables are glibc's own, the ones its
// isspace/toupper/tolower read. Include platform/crt.h, not this file.
#pragma once

#include <ctype.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include <cstdint>

namespace vesk {
namespace platform {
namespace backend {

// Read an optional sign and digits in `base` (0 or 2..36) after leading white space; a "0x" (base
// 0 or 16) with no hex digit behind it is no number. The result
// is clamped to the 32-bit (64-bit) range with errno = ERANGE; strtoul and _strtoui64 negate a
// negative value in the unsigned type, as the Microsoft runtime does. *end (when end is not null)
// points after the last digit, or to text when no digit was read (the result is then 0).
LONG strtol(const char* text, char** end, int base);
ULONG strtoul(const char* text, char** end, int base);
std::int64_t _strtoi64(const char* text, char** end, int base);
std::uint64_t _strtoui64(const char* text, char** end, int base);

// The library's formatting engine (platform/format.h) behind the Microsoft entry points.
// _vscprintf: bytes the format produces, without the NUL; negative when it cannot be formatted.
int _vscprintf(const char* format, va_list args);
// Writes at most `count` bytes. Returns the length when it is at most `count` (a NUL follows
// only when the length is below `count`), -1 when the output is longer (the buffer then holds
// its first `count` bytes and no NUL) or cannot be formatted. A null buffer with `count` 0 gets
// the length, as _vscprintf counts it.
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);

// Starts a thread on the kernel layer's thread core; the procedure's result is the exit code.
std::uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned(WINAPI* start)(void*),
                              void* argument, unsigned init_flags, unsigned* thread_id);

// The calling thread's tables of the current locale (glibc keeps a pointer to each per thread).
inline const unsigned short* _space_classes() { return *::__ctype_b_loc(); }
constexpr unsigned short kSpaceClass = static_cast<unsigned short>(_ISspace);
CaseMap _toupper_map();
CaseMap _tolower_map();

using ::isdigit;
using ::isspace;
using ::mbrtowc;
using ::tolower;
using ::toupper;
using ::wcrtomb;

}  // namespace backend
}  // namespace platform
}  // namespace vesk
