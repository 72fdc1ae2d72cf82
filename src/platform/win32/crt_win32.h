// Windows backend of the C runtime services: the Microsoft runtime's own functions, except
// wcrtomb. The class table is the runtime's own for the calling thread (__pctype_func, which its
// isspace reads for every byte); it keeps no readable case map, so the maps are offered only for
// the C locale, whose toupper/tolower change the ASCII letters alone. Include platform/crt.h, not
// this file.
#pragma once

#include <ctype.h>
#include <locale.h>
#include <process.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <cstdint>

// The runtime's exports for the calling thread's locale: its class table, and the locale
// handles of the categories (0 for a category in the C locale). MinGW's ctype.h spells
// __pctype_func() as the process-wide _pctype variable for this runtime; the function is the
// per-thread one.
#pragma push_macro("__pctype_func")
#undef __pctype_func
extern "C" {
_CRTIMP unsigned short* __cdecl __pctype_func(void);
_CRTIMP unsigned long* __cdecl ___lc_handle_func(void);
}

namespace vesk {
namespace platform {
namespace backend {

// The C locale's case maps: the letters A to Z and a to z, every other byte unchanged.
struct AsciiCaseMaps {
  int upper[256];
  int lower[256];
};
constexpr AsciiCaseMaps MakeAsciiCaseMaps() {
  AsciiCaseMaps maps{};
  for (int b = 0; b < 256; ++b) {
    maps.upper[b] = b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b;
    maps.lower[b] = b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b;
  }
  return maps;
}
inline constexpr AsciiCaseMaps kAsciiCaseMaps = MakeAsciiCaseMaps();

inline const unsigned short* _space_classes() { return ::__pctype_func(); }
constexpr unsigned short kSpaceClass = _SPACE;
inline bool CtypeIsCLocale() { return ::___lc_handle_func()[LC_CTYPE] == 0; }
inline CaseMap _toupper_map() {
  return CtypeIsCLocale() ? CaseMap{kAsciiCaseMaps.upper, true} : CaseMap{};
}
inline CaseMap _tolower_map() {
  return CtypeIsCLocale() ? CaseMap{kAsciiCaseMaps.lower, true} : CaseMap{};
}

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

#pragma pop_macro("__pctype_func")
