// Semaphores of the POSIX kernel layer: a count and a maximum, on the waitable core.
#include <cstdint>
#include <new>

#include "platform/kernel.h"
#include "platform/posix/waitable.h"

namespace vesk {
namespace platform {
namespace posix {
namespace {

class SemaphoreObject final : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG maximum)
      : Waitable(ObjectType::kSemaphore), count_(count), maximum_(maximum) {}

  // Raises the count by `release` and hands units to the oldest waiters. Fails without any
  // change when the count would pass the maximum or `release` is not positive.
  bool Release(LONG release, LONG* previous) {
    if (release <= 0) return false;
    WakeList wakes;
    FutexLockGuard guard(lock_);
    if (static_cast<std::int64_t>(count_) + release > maximum_) return false;
    if (previous != nullptr) *previous = count_;
    count_ += release;
    while (count_ > 0 && GrantOneLocked(&wakes)) --count_;
    return true;
  }

 private:
  bool TryConsumeLocked() override {
    if (count_ == 0) return false;
    --count_;
    return true;
  }

  LONG count_;
  const LONG maximum_;
};

}  // namespace
}  // namespace posix

namespace backend {

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initial_count, LONG maximum_count,
                        const char* name) {
  if (name != nullptr) return nullptr;  // no semaphores shared between processes
  if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) return nullptr;
  auto* semaphore = new (std::nothrow) posix::SemaphoreObject(initial_count, maximum_count);
  if (semaphore == nullptr) return nullptr;
  return posix::InsertObject(semaphore, 0, nullptr);
}

BOOL ReleaseSemaphore(HANDLE handle, LONG release_count, LONG* previous_count) {
  posix::ObjectRef ref = posix::LookupHandle(handle, posix::ObjectType::kSemaphore);
  if (!ref) return FALSE;
  auto* semaphore = static_cast<posix::SemaphoreObject*>(ref.get());
  return semaphore->Release(release_count, previous_count) ? TRUE : FALSE;
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
