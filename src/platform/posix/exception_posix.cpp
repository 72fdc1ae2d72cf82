// RaiseException, vectored exception handlers and the per-thread frame-handler stack of the
// POSIX kernel layer.
//
// An exception is offered, in this order, to
//   1. the layer itself, standing in for a debugger: the thread-naming notice (code 0x406D1388,
//      type 0x1000) also names the OS thread, so gdb, top -H and /proc/<pid>/task/<tid>/comm
//      show the name (its first 15 bytes, cut between UTF-8 characters); the notice is then
//      passed on like any exception;
//   2. the vectored handlers, in list order;
//   3. the calling thread's frame handlers (the guard of platform/seh.h), innermost first.
// A handler answering EXCEPTION_CONTINUE_EXECUTION ends the dispatch and RaiseException returns.
// When nobody resumes a continuable exception, the naming notice returns anyway (a debugger or
// the MinGW runtime's handler would take it), and any other exception ends the process as an
// unhandled exception does on Windows; so does resuming a non-continuable exception. There is no
// unwinding: answers other than EXCEPTION_CONTINUE_EXECUTION pass the exception on.
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/kernel.h"
#include "platform/posix/futex.h"
#include "platform/posix/thread_id.h"
#include "platform/seh.h"

namespace vesk {
namespace platform {
namespace posix {
namespace {

constexpr DWORD kThreadNameNotice = 0x406D1388u;
constexpr ULONG_PTR kThreadNameType = 0x1000u;
constexpr DWORD kCurrentThread = 0xFFFFFFFFu;

__thread SehFrame* t_frames __attribute__((tls_model("initial-exec")));

struct VectoredEntry {
  VectoredEntry* next;
  PVECTORED_EXCEPTION_HANDLER handler;
  int calls;     // dispatches running this handler now
  bool removed;  // unlinked and freed once no dispatch runs it any more
};

// Constant-initialised; entries still registered at exit stay reachable from here.
FutexLock g_vectored_lock;
VectoredEntry* g_vectored_head;

void UnlinkLocked(VectoredEntry* entry) {
  for (VectoredEntry** link = &g_vectored_head; *link != nullptr; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      delete entry;
      return;
    }
  }
}

// Each handler runs without the list lock held, so it may add or remove handlers (itself too)
// and raise exceptions of its own.
bool VectoredHandlersResume(EXCEPTION_POINTERS* pointers) {
  g_vectored_lock.Lock();
  VectoredEntry* entry = g_vectored_head;
  while (entry != nullptr) {
    if (entry->removed) {
      entry = entry->next;
      continue;
    }
    ++entry->calls;
    g_vectored_lock.Unlock();
    LONG answer = entry->handler(pointers);
    g_vectored_lock.Lock();
    --entry->calls;
    VectoredEntry* next = entry->next;
    if (entry->removed && entry->calls == 0) UnlinkLocked(entry);
    if (answer == EXCEPTION_CONTINUE_EXECUTION) {
      g_vectored_lock.Unlock();
      return true;
    }
    entry = next;
  }
  g_vectored_lock.Unlock();
  return false;
}

// While a frame's filter runs, the thread's innermost frame is the one outside it, so an
// exception raised by the filter is not offered to that filter again.
bool FrameHandlersResume(EXCEPTION_POINTERS* pointers) {
  SehFrame* innermost = t_frames;
  for (SehFrame* frame = innermost; frame != nullptr; frame = frame->previous) {
    t_frames = frame->previous;
    LONG answer = frame->filter(pointers, frame->context);
    t_frames = innermost;
    if (answer == EXCEPTION_CONTINUE_EXECUTION) return true;
  }
  return false;
}

// How many bytes of `name` the OS name keeps: at most 15, cut before a UTF-8 character that
// would not fit whole (bytes that are no well-formed UTF-8 are cut anywhere).
std::size_t OsNameLength(const char* name) {
  constexpr std::size_t kLimit = 15;
  const std::size_t length = strnlen(name, kLimit + 1);
  if (length <= kLimit) return length;
  auto byte = [name](std::size_t i) { return static_cast<unsigned char>(name[i]); };
  if ((byte(kLimit) & 0xC0) != 0x80) return kLimit;  // the cut falls between characters
  // Back up to the lead byte of the character that the cut splits.
  std::size_t start = kLimit;
  while (start > 0 && kLimit - start < 3 && (byte(start) & 0xC0) == 0x80) --start;
  const unsigned lead = byte(start);
  const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return lead >= 0xC0 && start + size > kLimit ? start : kLimit;
}

// The naming notice: names the thread it designates, the caller or another thread of the
// process. An id that names no running thread names nothing.
void ApplyThreadName(const EXCEPTION_RECORD& record) {
  if (record.NumberParameters < 3 || record.ExceptionInformation[0] != kThreadNameType) return;
  const char* name = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
  if (name == nullptr) return;
  char comm[16];
  const std::size_t length = OsNameLength(name);
  std::memcpy(comm, name, length);
  comm[length] = '\0';
  DWORD thread = static_cast<DWORD>(record.ExceptionInformation[2]);
  if (thread == kCurrentThread || thread == CurrentThreadId()) {
    pthread_setname_np(pthread_self(), comm);
    return;
  }
  NameThreadById(thread, comm, length);
}

}  // namespace
}  // namespace posix

void PushSehFrame(SehFrame* frame) {
  frame->previous = posix::t_frames;
  posix::t_frames = frame;
}

void PopSehFrame(SehFrame* frame) { posix::t_frames = frame->previous; }

namespace backend {

void RaiseException(DWORD code, DWORD flags, DWORD argument_count, const ULONG_PTR* arguments) {
  EXCEPTION_RECORD record;
  std::memset(&record, 0, sizeof(record));
  record.ExceptionCode = code;
  record.ExceptionFlags = flags & EXCEPTION_NONCONTINUABLE;
  record.ExceptionRecord = nullptr;
  record.ExceptionAddress = __builtin_return_address(0);
  if (arguments == nullptr) argument_count = 0;
  if (argument_count > EXCEPTION_MAXIMUM_PARAMETERS) argument_count = EXCEPTION_MAXIMUM_PARAMETERS;
  record.NumberParameters = argument_count;
  for (DWORD i = 0; i < argument_count; ++i) record.ExceptionInformation[i] = arguments[i];
  EXCEPTION_POINTERS pointers = {&record, nullptr};

  if (code == posix::kThreadNameNotice) posix::ApplyThreadName(record);
  bool resumed = posix::VectoredHandlersResume(&pointers) || posix::FrameHandlersResume(&pointers);
  bool continuable = (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
  if (resumed && continuable) return;
  if (!resumed && continuable && code == posix::kThreadNameNotice) return;
  std::abort();
}

PVOID AddVectoredExceptionHandler(ULONG first, PVECTORED_EXCEPTION_HANDLER handler) {
  if (handler == nullptr) return nullptr;
  auto* entry = new (std::nothrow) posix::VectoredEntry{nullptr, handler, 0, false};
  if (entry == nullptr) return nullptr;
  posix::FutexLockGuard guard(posix::g_vectored_lock);
  if (first != 0) {
    entry->next = posix::g_vectored_head;
    posix::g_vectored_head = entry;
  } else {
    posix::VectoredEntry** link = &posix::g_vectored_head;
    while (*link != nullptr) link = &(*link)->next;
    *link = entry;
  }
  return entry;
}

// Only values that AddVectoredExceptionHandler returned and that are still registered are
// accepted; anything else answers 0 without being touched.
ULONG RemoveVectoredExceptionHandler(PVOID handle) {
  posix::FutexLockGuard guard(posix::g_vectored_lock);
  for (posix::VectoredEntry* entry = posix::g_vectored_head; entry != nullptr;
       entry = entry->next) {
    if (entry == handle && !entry->removed) {
      entry->removed = true;
      if (entry->calls == 0) posix::UnlinkLocked(entry);
      return 1;
    }
  }
  return 0;
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
