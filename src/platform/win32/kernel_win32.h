// Windows backend of the kernel services: the real Win32 calls, nothing re-implemented.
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

using ::CloseHandle;
using ::CreateEventA;
using ::CreateSemaphoreA;
using ::CreateThread;
using ::DeleteCriticalSection;
using ::DisableThreadLibraryCalls;
using ::EnterCriticalSection;
using ::GetCurrentThreadId;
using ::GetExitCodeThread;
using ::InitializeCriticalSection;
using ::LeaveCriticalSection;
using ::PulseEvent;
using ::ReleaseSemaphore;
using ::ResetEvent;
using ::SetEvent;
using ::Sleep;
using ::TryEnterCriticalSection;
using ::WaitForSingleObject;

using ::AddVectoredExceptionHandler;
using ::RaiseException;
using ::RemoveVectoredExceptionHandler;

// The Interlocked family are compiler intrinsics or inline functions in the MinGW headers.
inline LONG InterlockedIncrement(LONG volatile* value) { return ::InterlockedIncrement(value); }
inline LONG InterlockedDecrement(LONG volatile* value) { return ::InterlockedDecrement(value); }

}  // namespace platform
}  // namespace vesk
