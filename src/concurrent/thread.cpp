// Thread: construction, the thread procedure, Join and comparison.
#include "vesk/concurrent/thread.h"

#include <memory>

#include "concurrent/thread_impl.h"
#include "platform/kernel.h"

namespace vesk {
namespace concurrent {

ThreadImpl::~ThreadImpl() {
  platform::FreeCell(name);
  delete starter;
  if (handle != nullptr) platform::CloseHandle(handle);
}

platform::DWORD WINAPI ThreadImpl::Proc(platform::LPVOID thread) {
  ThreadImpl* impl = static_cast<Thread*>(thread)->impl_;
  char name[kMaxThreadNameLength + 1];
  AnnounceThreadName(kThreadIdSelf, impl->CopyName(name));
  impl->starter->Run();
  return 0;
}

// Every allocation happens before the object holds its record, so one that throws leaves
// nothing behind; the thread is started only once the record is complete.
Thread::Thread() : impl_(nullptr) {
  std::unique_ptr<ThreadImpl> impl(new ThreadImpl);
  impl->SetName("");
  impl->thread_id = platform::GetCurrentThreadId();
  impl->published.store(true, std::memory_order_relaxed);
  impl_ = impl.release();
}

Thread::Thread(IRunable* runable, const char* name) : impl_(nullptr) {
  Init(new RunableStarter(runable), name);
}

Thread::Thread(void (*function)(), const char* name) : impl_(nullptr) {
  Init(new FuncStarter(function), name);
}

// Owns `starter` from the start, so it is released when an allocation here throws.
void Thread::Init(Starter* starter, const char* name) {
  std::unique_ptr<Starter> owned(starter);
  std::unique_ptr<ThreadImpl> impl(new ThreadImpl);
  impl->SetName(name);
  impl->starter = owned.release();
  impl_ = impl.release();
  ThreadImpl* const record = impl_;
  if (!starter->IsEmpty()) {
    platform::DWORD id = 0;
    record->handle = platform::CreateThread(nullptr, 0, &ThreadImpl::Proc, this, 0, &id);
    if (record->handle != nullptr) record->thread_id = id;
  }
  record->published.store(true, std::memory_order_release);
}

Thread::~Thread() { delete impl_; }

bool Thread::Join() {
  const platform::HANDLE handle = impl_->Handle();
  if (handle == nullptr) return true;
  // Only the running thread itself is refused. Its id stays reserved while this object holds the
  // handle, so an equal id is that thread; a thread that has already ended is joined at once.
  if (platform::GetCurrentThreadId() == impl_->Id() &&
      platform::WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) {
    return false;
  }
  platform::WaitForSingleObject(handle, INFINITE);
  return true;
}

bool Thread::IsNull() const { return impl_->Handle() == nullptr; }

bool Thread::operator==(const Thread& other) const { return impl_->Id() == other.impl_->Id(); }

bool Thread::operator!=(const Thread& other) const { return impl_->Id() != other.impl_->Id(); }

void Thread::Sleep(unsigned int milliseconds) { platform::Sleep(milliseconds); }

}  // namespace concurrent
}  // namespace vesk
