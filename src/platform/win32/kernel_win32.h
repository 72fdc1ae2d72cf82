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

// An owner's hold on an event or a semaphore (platform/kernel.h): the handle.
using OwnedEvent = HANDLE;
using OwnedSemaphore = HANDLE;

// Every call of the list is the system's own function of that name (the Interlocked pair are
// compiler intrinsics or inline functions in the MinGW headers).
namespace backend {
#define VESK_WIN32_CALL(result, name, parameters, arguments) \
  inline result name parameters { return (::name)arguments; }
VESK_KERNEL_CALLS(VESK_WIN32_CALL)
#undef VESK_WIN32_CALL

// An owner's hold is the handle itself.
inline OwnedEvent OwnEvent(HANDLE event) { return event; }
inline BOOL SetOwnedEvent(OwnedEvent event) { return ::SetEvent(event); }
inline BOOL ResetOwnedEvent(OwnedEvent event) { return ::ResetEvent(event); }
inline BOOL PulseOwnedEvent(OwnedEvent event) { return ::PulseEvent(event); }
inline DWORD WaitForOwnedEvent(OwnedEvent event, DWORD milliseconds) {
  return ::WaitForSingleObject(event, milliseconds);
}
inline BOOL CloseOwnedEvent(OwnedEvent event) { return ::CloseHandle(event); }
inline OwnedSemaphore OwnSemaphore(HANDLE semaphore) { return semaphore; }
inline BOOL ReleaseOwnedSemaphore(OwnedSemaphore semaphore, LONG release_count,
                                  LONG* previous_count) {
  return ::ReleaseSemaphore(semaphore, release_count, previous_count);
}
inline DWORD WaitForOwnedSemaphore(OwnedSemaphore semaphore, DWORD milliseconds) {
  return ::WaitForSingleObject(semaphore, milliseconds);
}
inline BOOL CloseOwnedSemaphore(OwnedSemaphore semaphore) { return ::CloseHandle(semaphore); }
}  // namespace backend

}  // namespace platform
}  // namespace vesk
