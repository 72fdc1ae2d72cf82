// Thread: construction, the thread procedure, Join and comparison.
#include "vesk/concurrent/thread.h"

#include "concurrent/thread_impl.h"
#include "platform/kernel.h"

namespace vesk {
namespace concurrent {

ThreadImpl::~ThreadImpl() {
  delete[] name;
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

Thread::Thread() : impl_(new ThreadImpl) {
  impl_->SetName("");
  impl_->thread_id = platform::GetCurrentThreadId();
  impl_->published.store(true, std::memory_order_relaxed);
}

Thread::Thread(IRunable* runable, const char* name) : impl_(nullptr) {
  Init(new RunableStarter(runable), name);
}

Thread::Thread(void (*function)(), const char* name) : impl_(nullptr) {
  Init(new FuncStarter(function), name);
}

void Thread::Init(Starter* starter, const char* name) {
  ThreadImpl* impl = new ThreadImpl;
  impl->starter = starter;
  impl->SetName(name);
  impl_ = impl;
  if (!starter->IsEmpty()) {
    platform::DWORD id = 0;
    impl->handle = platform::CreateThread(nullptr, 0, &ThreadImpl::Proc, this, 0, &id);
    if (impl->handle != nullptr) impl->thread_id = id;
  }
  impl->published.store(true, std::memory_order_release);
}

Thread::~Thread() { delete impl_; }

bool Thread::Join() {
  const platform::HANDLE handle = impl_->Handle();
  if (handle == nullptr) return true;
  // Only the running thread itself is refused. An equal id on a thread that finds the handle
  // already signalled belongs to a later thread that was given the ended thread's id again (Linux
  // reuses kernel thread ids as soon as a thread is gone, Windows once its last handle is closed).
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
