// Threads of the POSIX kernel layer: CreateThread and _beginthreadex start a detached pthread
// whose handle is a waitable object, signalled when the procedure returns.
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>

#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/posix/futex.h"
#include "platform/posix/thread_id.h"
#include "platform/posix/waitable.h"

namespace vesk {
namespace platform {
namespace posix {

namespace {

using CrtStartRoutine = unsigned(WINAPI*)(void*);

class ThreadObject final : public Waitable {
 public:
  ThreadObject(std::uint32_t id, LPTHREAD_START_ROUTINE start, CrtStartRoutine crt_start,
               void* parameter)
      : Waitable(ObjectType::kThread),
        id_(id),
        start_(start),
        crt_start_(crt_start),
        parameter_(parameter) {}
  // The id is reserved as long as the thread object exists.
  ~ThreadObject() override { ReleaseThreadId(id_); }

  std::uint32_t id() const { return id_; }
  DWORD exit_code() const { return exit_code_.load(std::memory_order_acquire); }

  // The new thread's body: bind the id, run the procedure, unbind the id, signal the handle.
  // `self` is the thread's own reference, which keeps the object alive when every handle is
  // closed.
  static void* Main(void* argument) {
    ObjectRef* self = static_cast<ObjectRef*>(argument);
    ObjectRef own = std::move(*self);
    delete self;
    auto* thread = static_cast<ThreadObject*>(own.get());
    BindThreadId(thread->id_);
    thread->bound_.store(1, std::memory_order_release);
    FutexWake(&thread->bound_, INT_MAX);
    DWORD code = thread->crt_start_ != nullptr
                     ? static_cast<DWORD>(thread->crt_start_(thread->parameter_))
                     : thread->start_(thread->parameter_);
    UnbindThreadId(thread->id_);
    thread->Finish(code);
    return nullptr;
  }

  // Blocks until the new thread runs under its id, so that naming the id reaches it.
  void WaitUntilBound() {
    while (bound_.load(std::memory_order_acquire) == 0) FutexWait(&bound_, 0, nullptr);
  }

 private:
  void Finish(DWORD code) {
    exit_code_.store(code, std::memory_order_release);
    WakeList wakes;
    FutexLockGuard guard(lock_);
    ended_ = true;
    GrantAllLocked(&wakes);
  }

  bool TryConsumeLocked(bool) override { return ended_; }

  const std::uint32_t id_;
  const LPTHREAD_START_ROUTINE start_;
  const CrtStartRoutine crt_start_;
  void* const parameter_;
  std::atomic<std::uint32_t> bound_{0};
  std::atomic<DWORD> exit_code_{STILL_ACTIVE};
  bool ended_ = false;
};

constexpr DWORD kCreateSuspended = 0x4;

// Starts a thread that runs start(parameter) or crt_start(parameter); returns its handle and
// writes its id, or returns 0.
HANDLE StartThread(SIZE_T stack_size, LPTHREAD_START_ROUTINE start, CrtStartRoutine crt_start,
                   void* parameter, DWORD creation_flags, std::uint32_t* thread_id) {
  // There is no ResumeThread here, so a suspended thread could never run: refuse it.
  if ((start == nullptr && crt_start == nullptr) || (creation_flags & kCreateSuspended) != 0) {
    return nullptr;
  }
  const std::uint32_t id = ReserveThreadId();
  if (id == 0) return nullptr;
  auto* object = new (std::nothrow) ThreadObject(id, start, crt_start, parameter);
  if (object == nullptr) {
    ReleaseThreadId(id);
    return nullptr;
  }
  // Two references: one for the new thread, one that keeps the object for this call.
  ObjectRef refs[2];
  HANDLE handle = InsertObject(object, 2, refs);
  if (handle == nullptr) return nullptr;
  auto* thread_ref = new (std::nothrow) ObjectRef(std::move(refs[0]));
  if (thread_ref == nullptr) {
    CloseTableHandle(handle);
    return nullptr;
  }

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stack_size != 0) {
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    std::size_t size = stack_size < minimum ? minimum : stack_size;
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attributes, size);  // on failure the default size is kept
  }
  pthread_t pthread;
  int error = pthread_create(&pthread, &attributes, &ThreadObject::Main, thread_ref);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete thread_ref;
    CloseTableHandle(handle);
    return nullptr;
  }
  if (thread_id != nullptr) {
    object->WaitUntilBound();
    *thread_id = id;
  }
  return handle;
}

}  // namespace
}  // namespace posix

namespace backend {

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creation_flags, LPDWORD thread_id) {
  return posix::StartThread(stack_size, start, nullptr, parameter, creation_flags, thread_id);
}

std::uintptr_t _beginthreadex(void*, unsigned stack_size, unsigned(WINAPI* start)(void*),
                              void* argument, unsigned init_flags, unsigned* thread_id) {
  std::uint32_t id = 0;
  HANDLE handle = posix::StartThread(stack_size, nullptr, start, argument, init_flags,
                                     thread_id != nullptr ? &id : nullptr);
  if (handle != nullptr && thread_id != nullptr) *thread_id = id;
  return reinterpret_cast<std::uintptr_t>(handle);
}

DWORD GetCurrentThreadId() { return posix::CurrentThreadId(); }

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exit_code) {
  posix::ObjectRef ref = posix::LookupHandle(handle, posix::ObjectType::kThread);
  if (!ref || exit_code == nullptr) return FALSE;
  *exit_code = static_cast<posix::ThreadObject*>(ref.get())->exit_code();
  return TRUE;
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
