// POSIX backend of the kernel services: our own implementation of the Win32 calls the library
// uses, with their Windows contract (src/platform/posix/*.cpp). Include platform/kernel.h, not
// this file.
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

// An owner's hold on an event or a semaphore (platform/kernel.h): the object itself, with one
// reference of its own.
namespace posix {
class EventObject;
class SemaphoreObject;
}  // namespace posix
using OwnedEvent = posix::EventObject*;
using OwnedSemaphore = posix::SemaphoreObject*;

// Every call of the lists, defined in this directory's sources.
namespace backend {
#define VESK_POSIX_CALL(result, name, parameters, arguments) result name parameters;
VESK_KERNEL_CALLS(VESK_POSIX_CALL)
VESK_OWNED_KERNEL_CALLS(VESK_POSIX_CALL)
#undef VESK_POSIX_CALL
}  // namespace backend

}  // namespace platform
}  // namespace vesk
