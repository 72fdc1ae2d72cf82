// The C runtime services the library stands on, in namespace vesk::platform: the one list of
// functions that every backend implements (generated and routed as kernel.h describes).
//
// _beginthreadex starts a thread as CreateThread does and returns its handle as an integer, 0 when
// it cannot. strtol/strtoul read 32-bit values and _strtoi64/_strtoui64 64-bit values, with the
// Microsoft runtime's range rules and errno on every platform; _vscprintf counts a format's output
// and _vsnprintf writes it with the Microsoft return rules (the length when it fits, with a NUL
// only when there is room for one; -1 when it does not fit, the buffer then holding the first
// bytes and no NUL; the length for a null buffer of size 0). The number conversions read a "0x"
// (base 0 or 16) with no hex digit behind it as no number, the end pointer at the start.
// Character classes and multibyte conversion follow the current C locale.
//
// For callers that classify or map many bytes, the calling thread's current locale also lends its
// tables for the bytes 0 to 255: _space_classes() is a class table whose entry b has the bit
// kSpaceClass set exactly when isspace(b) is nonzero; _toupper_map() and _tolower_map() give the
// case map whose entry b is toupper(b) (tolower(b)), or no map when the runtime keeps none that
// can be read for the locale (then ask toupper/tolower). A table stays valid until the thread's
// locale changes, so a caller asks again at each of its own calls and keeps nothing.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include <cstdint>

#include "platform/kernel.h"

namespace vesk {
namespace platform {

// A case map of the current locale (see above). c_locale: it is the C locale's, which maps the
// letters A to Z and a to z and leaves every other byte as it is.
struct CaseMap {
  const int* map = nullptr;  // entries 0..255; null: the runtime has no readable map
  bool c_locale = false;
};

}  // namespace platform
}  // namespace vesk

// X(result, name, parameters, arguments) for every C runtime function.
#define VESK_CRT_CALLS(X)                                                                   \
  X(std::uintptr_t, _beginthreadex,                                                         \
    (void* security, unsigned stack_size, unsigned(WINAPI * start)(void*), void* argument,  \
     unsigned init_flags, unsigned* thread_id),                                             \
    (security, stack_size, start, argument, init_flags, thread_id))                         \
  X(LONG, strtol, (const char* text, char** end, int base), (text, end, base))              \
  X(ULONG, strtoul, (const char* text, char** end, int base), (text, end, base))            \
  X(std::int64_t, _strtoi64, (const char* text, char** end, int base), (text, end, base))   \
  X(std::uint64_t, _strtoui64, (const char* text, char** end, int base), (text, end, base)) \
  X(int, _vscprintf, (const char* format, va_list args), (format, args))                    \
  X(int, _vsnprintf, (char* buffer, size_t count, const char* format, va_list args),        \
    (buffer, count, format, args))                                                          \
  X(int, isdigit, (int c), (c))                                                             \
  X(int, isspace, (int c), (c))                                                             \
  X(int, tolower, (int c), (c))                                                             \
  X(int, toupper, (int c), (c))                                                             \
  X(const unsigned short*, _space_classes, (), ())                                          \
  X(CaseMap, _toupper_map, (), ())                                                          \
  X(CaseMap, _tolower_map, (), ())                                                          \
  X(size_t, mbrtowc, (wchar_t * wide, const char* bytes, size_t count, mbstate_t* state),   \
    (wide, bytes, count, state))                                                            \
  X(size_t, wcrtomb, (char* buffer, wchar_t wide, mbstate_t* state), (buffer, wide, state))

#if defined(_WIN32)
#include "platform/win32/crt_win32.h"
#else
#include "platform/posix/crt_posix.h"
#endif

namespace vesk {
namespace platform {

// The seam's table of these calls (platform/seam.cpp, in the internal library only).
namespace seam {
struct CrtCalls {
  VESK_CRT_CALLS(VESK_SEAM_ENTRY)
};
extern CrtCalls g_crt_calls;
}  // namespace seam

#if defined(VESK_FAULT_SEAM)
#define VESK_CRT_FORWARD(result, name, parameters, arguments) \
  inline result name parameters { return seam::g_crt_calls.name arguments; }
#else
#define VESK_CRT_FORWARD VESK_BACKEND_FORWARD
#endif

using backend::kSpaceClass;

inline namespace VESK_CALLS_NAMESPACE {
VESK_CRT_CALLS(VESK_CRT_FORWARD)
}  // namespace VESK_CALLS_NAMESPACE

#undef VESK_CRT_FORWARD

}  // namespace platform
}  // namespace vesk
