// Windows backend of the kernel services: the real Win32 calls, nothing re-implemented.
// Include platform/kernel.h, not this file.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vesk {
namespace platform {

using ::BOOL;
using ::DWORD;
using ::HANDLE;
using ::HMODULE;
using ::LONG;
using ::LPDWORD;
using ::LPSECURITY_ATTRIBUTES;
using ::LPTHREAD_START_ROUTINE;
using ::LPVOID;
using ::PVOID;
using ::SIZE_T;
using ::UINT;
using ::ULONG;
using ::ULONG_PTR;

using ::CRITICAL_SECTION;
using ::EXCEPTION_POINTERS;
using ::EXCEPTION_RECORD;
using ::PVECTORED_EXCEPTION_HANDLER;

// Every call of the list is the system's own function of that name (the Interlocked pair are
// compiler intrinsics or inline functions in the MinGW headers).
namespace backend {
#define VESK_WIN32_CALL(result, name, parameters, arguments) \
  inline result name parameters { return (::name)arguments; }
VESK_KERNEL_CALLS(VESK_WIN32_CALL)
#undef VESK_WIN32_CALL
}  // namespace backend

}  // namespace platform
}  // namespace vesk
