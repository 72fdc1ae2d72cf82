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

#include <atomic>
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

// An owner's hold on an event or a semaphore (platform/kernel.h), with one reference of its own
// on the object: the event object itself, or the count word of the semaphore object.
namespace posix {
class EventObject;
class SemaphoreObject;

// The part of a semaphore object that a release and a wait without queued threads change, laid
// out here so that the owner's calls run it inline (semaphore_posix.cpp has the rest). `state`
// holds the count (up to 2^31 - 1) and kWaiters, the mark that a thread is queued, which changes
// only under the object's lock; a queued thread means the count is 0.
struct SemaphoreCount {
  static constexpr std::uint32_t kWaiters = 1u << 31;
  static constexpr std::uint32_t kCount = kWaiters - 1;

  std::atomic<std::uint32_t> state;
  const std::uint32_t maximum;
  SemaphoreObject* const object;
};

// The release with a thread queued, and the wait that found no unit: under the object's lock.
BOOL ReleaseToWaiters(SemaphoreCount* count, std::uint32_t units, LONG* previous_count);
DWORD WaitQueued(SemaphoreCount* count, DWORD milliseconds);
}  // namespace posix
using OwnedEvent = posix::EventObject*;
using OwnedSemaphore = posix::SemaphoreCount*;

// Every call of the lists, defined in this directory's sources; the owner's release and wait on
// a semaphore inline, as a compare-exchange on the count when nobody is queued.
namespace backend {
inline BOOL ReleaseOwnedSemaphore(OwnedSemaphore semaphore, LONG release_count,
                                  LONG* previous_count) {
  if (semaphore == nullptr || release_count <= 0) return FALSE;
  const auto units = static_cast<std::uint32_t>(release_count);
  std::uint32_t state = semaphore->state.load(std::memory_order_relaxed);
  while ((state & posix::SemaphoreCount::kWaiters) == 0) {
    if (units > semaphore->maximum - state) return FALSE;  // the count stays as it is
    if (semaphore->state.compare_exchange_weak(state, state + units, std::memory_order_release,
                                               std::memory_order_relaxed)) {
      if (previous_count != nullptr) *previous_count = static_cast<LONG>(state);
      return TRUE;
    }
  }
  return posix::ReleaseToWaiters(semaphore, units, previous_count);
}

inline DWORD WaitForOwnedSemaphore(OwnedSemaphore semaphore, DWORD milliseconds) {
  if (semaphore == nullptr) return WAIT_FAILED;
  std::uint32_t state = semaphore->state.load(std::memory_order_relaxed);
  while ((state & posix::SemaphoreCount::kCount) != 0) {
    if (semaphore->state.compare_exchange_weak(state, state - 1, std::memory_order_acquire,
                                               std::memory_order_relaxed)) {
      return WAIT_OBJECT_0;
    }
  }
  if (milliseconds == 0) return WAIT_TIMEOUT;
  return posix::WaitQueued(semaphore, milliseconds);
}

#define VESK_POSIX_CALL(result, name, parameters, arguments) result name parameters;
VESK_KERNEL_CALLS(VESK_POSIX_CALL)
VESK_OWNED_KERNEL_CALLS(VESK_POSIX_CALL)
#undef VESK_POSIX_CALL
}  // namespace backend

}  // namespace platform
}  // namespace vesk
