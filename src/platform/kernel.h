// The Windows kernel services the library stands on, in namespace vesk::platform: the one list
// of calls that every backend implements.
//
// Library code calls them by their Windows names (platform::WaitForSingleObject(h, INFINITE)).
// Types and functions live in vesk::platform; the constants (INFINITE, WAIT_*, STILL_ACTIVE,
// TRUE, FALSE, EXCEPTION_CONTINUE_*) are macros, as in <windows.h>, on both backends.
//
// Each backend header supplies the types and, in namespace vesk::platform::backend, every call
// of VESK_KERNEL_CALLS: on Windows the real API (src/platform/win32/), on Linux our own
// implementation with the same contract (src/platform/posix/). The vesk::platform functions are
// generated from the list, so a call that a backend lacks fails the build. Built with
// VESK_FAULT_SEAM (the internal library that tests link), they go through a table of function
// pointers that a test may patch to make calls fail (platform/seam.h); otherwise each one is an
// inline call straight into the backend.
#pragma once

// X(result, name, parameters, arguments) for every kernel call.
//
// Events, semaphores, waits and handles: CreateEventA and CreateSemaphoreA make unnamed objects
// and return 0 when they cannot; WaitForSingleObject returns WAIT_OBJECT_0, WAIT_TIMEOUT, or
// WAIT_FAILED for a handle that names nothing. Critical sections are re-entrant locks between the
// threads of the process. The Interlocked pair returns the new value, with a full barrier.
// Threads: CreateThread starts the thread at once and writes its id before it returns.
// GetCurrentThreadId is never 0 and unique among the threads whose thread object exists (the
// thread runs, or a handle to it is open). RaiseException offers an exception to the vectored and
// then the frame handlers (platform/seh.h). DisableThreadLibraryCalls turns off the module's
// per-thread notifications.
#define VESK_KERNEL_CALLS(X)                                                                      \
  X(HANDLE, CreateEventA,                                                                         \
    (LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state, const char* name),  \
    (attributes, manual_reset, initial_state, name))                                              \
  X(BOOL, SetEvent, (HANDLE event), (event))                                                      \
  X(BOOL, ResetEvent, (HANDLE event), (event))                                                    \
  X(BOOL, PulseEvent, (HANDLE event), (event))                                                    \
  X(HANDLE, CreateSemaphoreA,                                                                     \
    (LPSECURITY_ATTRIBUTES attributes, LONG initial_count, LONG maximum_count, const char* name), \
    (attributes, initial_count, maximum_count, name))                                             \
  X(BOOL, ReleaseSemaphore, (HANDLE semaphore, LONG release_count, LONG * previous_count),        \
    (semaphore, release_count, previous_count))                                                   \
  X(DWORD, WaitForSingleObject, (HANDLE handle, DWORD milliseconds), (handle, milliseconds))      \
  X(BOOL, CloseHandle, (HANDLE handle), (handle))                                                 \
  X(void, InitializeCriticalSection, (CRITICAL_SECTION * section), (section))                     \
  X(void, DeleteCriticalSection, (CRITICAL_SECTION * section), (section))                         \
  X(void, EnterCriticalSection, (CRITICAL_SECTION * section), (section))                          \
  X(BOOL, TryEnterCriticalSection, (CRITICAL_SECTION * section), (section))                       \
  X(void, LeaveCriticalSection, (CRITICAL_SECTION * section), (section))                          \
  X(LONG, InterlockedIncrement, (LONG volatile * value), (value))                                 \
  X(LONG, InterlockedDecrement, (LONG volatile * value), (value))                                 \
  X(HANDLE, CreateThread,                                                                         \
    (LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,           \
     LPVOID parameter, DWORD creation_flags, LPDWORD thread_id),                                  \
    (attributes, stack_size, start, parameter, creation_flags, thread_id))                        \
  X(DWORD, GetCurrentThreadId, (), ())                                                            \
  X(BOOL, GetExitCodeThread, (HANDLE thread, LPDWORD exit_code), (thread, exit_code))             \
  X(void, Sleep, (DWORD milliseconds), (milliseconds))                                            \
  X(void, RaiseException,                                                                         \
    (DWORD code, DWORD flags, DWORD argument_count, const ULONG_PTR* arguments),                  \
    (code, flags, argument_count, arguments))                                                     \
  X(PVOID, AddVectoredExceptionHandler, (ULONG first, PVECTORED_EXCEPTION_HANDLER handler),       \
    (first, handler))                                                                             \
  X(ULONG, RemoveVectoredExceptionHandler, (PVOID handle), (handle))                              \
  X(BOOL, DisableThreadLibraryCalls, (HMODULE module), (module))

// X(result, name, parameters, arguments) for every call on an owned kernel object.
//
// The library's own classes own the events and semaphores they create for their whole life and
// close them only once no thread uses them any more, so they keep an owner's hold instead of the
// bare handle: OwnEvent and OwnSemaphore turn a handle just created into the hold (0 stays 0),
// the calls on a hold behave exactly as the calls of the same name on its handle (on a hold of
// 0 they fail as on handle 0), and CloseOwned* closes the handle and ends the hold. On Windows
// the hold is the handle itself. On Linux it is the object: the calls reach it without a look-up
// in the handle table and without taking a reference each time, while the handle stays valid for
// any other caller until it is closed.
#define VESK_OWNED_KERNEL_CALLS(X)                                                           \
  X(OwnedEvent, OwnEvent, (HANDLE event), (event))                                           \
  X(BOOL, SetOwnedEvent, (OwnedEvent event), (event))                                        \
  X(BOOL, ResetOwnedEvent, (OwnedEvent event), (event))                                      \
  X(BOOL, PulseOwnedEvent, (OwnedEvent event), (event))                                      \
  X(DWORD, WaitForOwnedEvent, (OwnedEvent event, DWORD milliseconds), (event, milliseconds)) \
  X(BOOL, CloseOwnedEvent, (OwnedEvent event), (event))                                      \
  X(OwnedSemaphore, OwnSemaphore, (HANDLE semaphore), (semaphore))                           \
  X(BOOL, ReleaseOwnedSemaphore,                                                             \
    (OwnedSemaphore semaphore, LONG release_count, LONG * previous_count),                   \
    (semaphore, release_count, previous_count))                                              \
  X(DWORD, WaitForOwnedSemaphore, (OwnedSemaphore semaphore, DWORD milliseconds),            \
    (semaphore, milliseconds))                                                               \
  X(BOOL, CloseOwnedSemaphore, (OwnedSemaphore semaphore), (semaphore))

#if defined(_WIN32)
#include "platform/win32/kernel_win32.h"
#else
#include "platform/posix/kernel_posix.h"
#endif

#include "platform/calls.h"

namespace vesk {
namespace platform {

// The seam's table of these calls (platform/seam.cpp, in the internal library only).
namespace seam {
struct KernelCalls {
  VESK_KERNEL_CALLS(VESK_SEAM_ENTRY)
  VESK_OWNED_KERNEL_CALLS(VESK_SEAM_ENTRY)
};
extern KernelCalls g_kernel_calls;
}  // namespace seam

#if defined(VESK_FAULT_SEAM)
#define VESK_KERNEL_FORWARD(result, name, parameters, arguments) \
  inline result name parameters { return seam::g_kernel_calls.name arguments; }
#else
#define VESK_KERNEL_FORWARD VESK_BACKEND_FORWARD
#endif

inline namespace VESK_CALLS_NAMESPACE {
VESK_KERNEL_CALLS(VESK_KERNEL_FORWARD)
VESK_OWNED_KERNEL_CALLS(VESK_KERNEL_FORWARD)
}  // namespace VESK_CALLS_NAMESPACE

#undef VESK_KERNEL_FORWARD

}  // namespace platform
}  // namespace vesk
