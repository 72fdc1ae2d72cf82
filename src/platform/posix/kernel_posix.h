// POSIX backend of the kernel services: our own implementation of the Win32 calls the library
// uses, with their Windows contract (src/platform/posix/*.cpp).
//
// Handles are opaque values that name a slot and a generation in a handle table; a closed,
// stale or never-valid handle (0 included) makes every call fail the Windows way (WAIT_FAILED,
// FALSE) without touching freed memory. A wait holds its object, so closing a handle while
// threads wait on it leaves them blocked, as on Windows: until their time runs out, or for a
// thread object until the thread ends.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 0x00000103u
#define EXCEPTION_CONTINUE_EXECUTION (-1)
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_NONCONTINUABLE 0x1
#define EXCEPTION_MAXIMUM_PARAMETERS 15
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

namespace vesk {
namespace platform {

using BOOL = int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using HANDLE = void*;
using HMODULE = void*;
using LPVOID = void*;
using PVOID = void*;
using LPDWORD = DWORD*;
using SIZE_T = std::size_t;
using ULONG_PTR = std::uintptr_t;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

// Fixed storage of a re-entrant lock: owner thread id, recursion depth and a futex word, with
// room to spare. Classes that embed a critical section rely on this size and alignment.
struct CRITICAL_SECTION {
  alignas(8) unsigned char storage[32];
};

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord;
  PVOID ContextRecord;
};

using PVECTORED_EXCEPTION_HANDLER = LONG (*)(EXCEPTION_POINTERS*);

// Events, semaphores, waits and handles.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state,
                    const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initial_count, LONG maximum_count,
                        const char* name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LONG* previous_count);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

// Critical sections: re-entrant locks between the threads of the process.
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Atomic counting with a full barrier; both return the new value.
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);

// Threads.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creation_flags,
                    LPDWORD thread_id);
DWORD GetCurrentThreadId();
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
void Sleep(DWORD milliseconds);

// Exceptions: frame handlers (pushed by the guard in seh.h) and vectored handlers.
void RaiseException(DWORD code, DWORD flags, DWORD argument_count, const ULONG_PTR* arguments);
PVOID AddVectoredExceptionHandler(ULONG first, PVECTORED_EXCEPTION_HANDLER handler);
ULONG RemoveVectoredExceptionHandler(PVOID handle);

// Module notifications; there are none to turn off on Linux.
BOOL DisableThreadLibraryCalls(HMODULE module);

}  // namespace platform
}  // namespace vesk
