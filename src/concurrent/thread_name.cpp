// Thread names: storage in the record, SetThreadName and the debugger naming notice.
#include <cstring>

#include "concurrent/thread_impl.h"
#include "platform/cell.h"
#include "platform/kernel.h"
#include "platform/seh.h"
#include "vesk/concurrent/thread.h"

#if defined(_WIN32)
#include "platform/win32/thread_description_win32.h"
#endif

namespace vesk {
namespace concurrent {

namespace {

// Length of `text` when it is at most kMaxThreadNameLength bytes; otherwise a value above it.
// Reads no further than the NUL or the first byte past the limit.
std::size_t BoundedLength(const char* text) {
  std::size_t n = 0;
  while (n <= kMaxThreadNameLength && text[n] != '\0') ++n;
  return n;
}

}  // namespace

void ThreadImpl::LockName() {
  while (name_locked.exchange(true, std::memory_order_acquire)) platform::Sleep(0);
}

void ThreadImpl::UnlockName() { name_locked.store(false, std::memory_order_release); }

void ThreadImpl::SetName(const char* new_name) {
  char* copy = nullptr;
  if (new_name != nullptr) {
    const std::size_t length = BoundedLength(new_name);
    if (length > kMaxThreadNameLength) return;
    copy = static_cast<char*>(platform::AllocateCell(length + 1));
    std::memcpy(copy, new_name, length + 1);
  }
  LockName();
  char* old = name;
  name = copy;
  UnlockName();
  platform::FreeCell(old);
}

const char* ThreadImpl::CopyName(char* buffer) {
  LockName();
  const char* result = nullptr;
  if (name != nullptr) {
    std::memcpy(buffer, name, std::strlen(name) + 1);
    result = buffer;
  }
  UnlockName();
  return result;
}

void AnnounceThreadName(ULong thread_id, const char* name) {
  ThreadNameNotice notice{};
  notice.type = kThreadNameNoticeType;
  notice.name = reinterpret_cast<platform::ULONG_PTR>(name);
  notice.thread_id = thread_id;
  notice.flags = 0;
  // Continuable (flags 0), raised inside a frame handler that resumes it: a listening debugger
  // reads the record; without one, execution simply goes on after the raise.
  VESK_SEH_CONTINUE(platform::RaiseException(kThreadNameNoticeCode, 0, kNoticeWords,
                                             reinterpret_cast<platform::ULONG_PTR*>(&notice)));
#if defined(_WIN32)
  platform::DescribeThread<kMaxThreadNameLength>(thread_id, kThreadIdSelf, name);
#endif
}

void Thread::SetThreadName(const char* name) {
  impl_->SetName(name);
  // Only this thread replaces the name (callers do not overlap SetThreadName), so the stored
  // name stays valid while the notice carries its address.
  const ULong id = impl_->Id();
  if (id != 0) AnnounceThreadName(id, impl_->name);
}

}  // namespace concurrent
}  // namespace vesk
