// Windows backend of the C runtime services: the Microsoft runtime's own functions, except
// wcrtomb. Include platform/crt.h, not this file.
#pragma once

#include <ctype.h>
#include <process.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <cstdint>

namespace vesk {
namespace platform {
namespace backend {

// long is 32 bits here, so the runtime's functions already have the contract's widths.
inline std::uintptr_t _beginthreadex(void* security, unsigned stack_size,
                                     unsigned(WINAPI* start)(void*), void* argument,
                                     unsigned init_flags, unsigned* thread_id) {
  return ::_beginthreadex(security, stack_size, start, argument, init_flags, thread_id);
}
inline LONG strtol(const char* text, char** end, int base) { return ::strtol(text, end, base); }
inline ULONG strtoul(const char* text, char** end, int base) { return ::strtoul(text, end, base); }
inline std::int64_t _strtoi64(const char* text, char** end, int base) {
  return ::_strtoi64(text, end, base);
}
inline std::uint64_t _strtoui64(const char* text, char** end, int base) {
  return ::_strtoui64(text, end, base);
}
inline int _vscprintf(const char* format, va_list args) { return ::_vscprintf(format, args); }
inline int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  return ::_vsnprintf(buffer, count, format, args);
}
inline int isdigit(int c) { return (::isdigit)(c); }
inline int isspace(int c) { return (::isspace)(c); }
inline int tolower(int c) { return (::tolower)(c); }
inline int toupper(int c) { return (::toupper)(c); }
inline size_t mbrtowc(wchar_t* wide, const char* bytes, size_t count, mbstate_t* state) {
  return ::mbrtowc(wide, bytes, count, state);
}
// Our own: the current locale's code page without best-fit substitution; a character the code
// page does not hold exactly gives (size_t)-1 with errno EILSEQ (wcrtomb_win32.cpp).
size_t wcrtomb(char* buffer, wchar_t wide, mbstate_t* state);

}  // namespace backend
}  // namespace platform
}  // namespace vesk
