// Semaphores of the POSIX kernel layer: a count and a maximum, on the waitable core, with the
// count in a state word that releases and waits change without the lock while nobody is queued.
//
// The word (posix::SemaphoreCount in kernel_posix.h, where the owner's release and wait run
// inline) holds the count and kWaiters, the mark that a thread is queued, which changes only
// under the lock. A queued thread means the count is 0: a release that finds the mark takes the
// lock and hands its units to the oldest queued waiters first, and a wait that finds the count 0
// marks kWaiters in the same compare-exchange, under the lock, before it queues. So no unit is
// lost, queued threads are served in the order they came, and a thread that has not queued yet
// may still take a unit that a release put into the count.
//
// A wait without a unit takes the lock and queues at once. Polling the count before queueing was
// measured: it speeds a round trip between two threads only while the partner has a processor
// to itself, slows it on a busy machine, and burns processor time in every wait that ends up
// asleep.
#include <cstdint>
#include <new>

#include "platform/kernel.h"
#include "platform/posix/waitable.h"

namespace vesk {
namespace platform {
namespace posix {

namespace {
constexpr std::uint32_t kWaiters = SemaphoreCount::kWaiters;
constexpr std::uint32_t kCount = SemaphoreCount::kCount;
}  // namespace

class SemaphoreObject final : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG maximum)
      : Waitable(ObjectType::kSemaphore),
        count_{{static_cast<std::uint32_t>(count)}, static_cast<std::uint32_t>(maximum), this} {}

  SemaphoreCount* count() { return &count_; }

  // The slow release: under the lock, units go to queued waiters first, the rest into the count.
  bool ReleaseToWaiters(std::uint32_t units, LONG* previous) {
    WakeList wakes;
    FutexLockGuard guard(lock_);
    std::uint32_t state = count_.state.load(std::memory_order_relaxed);
    if ((state & kWaiters) == 0) {
      // The queue emptied before the lock was ours; calls without the lock may run again.
      for (;;) {
        if (units > count_.maximum - state) return false;
        if (count_.state.compare_exchange_weak(state, state + units, std::memory_order_release,
                                               std::memory_order_relaxed)) {
          if (previous != nullptr) *previous = static_cast<LONG>(state);
          return true;
        }
      }
    }
    // Queued waiters: the count is 0 and only calls under the lock change the word.
    if (units > count_.maximum) return false;
    if (previous != nullptr) *previous = 0;
    while (units > 0 && GrantOneLocked(&wakes)) --units;
    count_.state.store(HasWaitersLocked() ? kWaiters : units, std::memory_order_release);
    return true;
  }

 private:
  bool TryConsumeLocked(bool will_queue) override {
    std::uint32_t state = count_.state.load(std::memory_order_relaxed);
    for (;;) {
      if ((state & kCount) != 0) {
        if (count_.state.compare_exchange_weak(state, state - 1, std::memory_order_acquire,
                                               std::memory_order_relaxed)) {
          return true;
        }
        continue;
      }
      if (!will_queue || (state & kWaiters) != 0) return false;
      if (count_.state.compare_exchange_weak(state, state | kWaiters, std::memory_order_relaxed,
                                             std::memory_order_relaxed)) {
        return false;
      }
    }
  }

  // Nobody queued and the count 0: only this call, under the lock, changes the word now.
  void QueueEmptiedLocked() override { count_.state.store(0, std::memory_order_relaxed); }

  SemaphoreCount count_;
};

// Out of line, so that the release and the wait that need no lock save no registers and set up
// no frame.
BOOL ReleaseToWaiters(SemaphoreCount* count, std::uint32_t units, LONG* previous_count) {
  return count->object->ReleaseToWaiters(units, previous_count) ? TRUE : FALSE;
}

DWORD WaitQueued(SemaphoreCount* count, DWORD milliseconds) {
  return count->object->Wait(milliseconds);
}

DWORD WaitForSemaphore(KernelObject* semaphore, DWORD milliseconds) {
  return backend::WaitForOwnedSemaphore(static_cast<SemaphoreObject*>(semaphore)->count(),
                                        milliseconds);
}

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
  return ReleaseOwnedSemaphore(static_cast<posix::SemaphoreObject*>(ref.get())->count(),
                               release_count, previous_count);
}

// The owner's hold is one reference of its own, dropped after the handle is closed.
OwnedSemaphore OwnSemaphore(HANDLE handle) {
  auto* semaphore = static_cast<posix::SemaphoreObject*>(
      posix::LookupHandle(handle, posix::ObjectType::kSemaphore).Detach());
  return semaphore == nullptr ? nullptr : semaphore->count();
}

BOOL CloseOwnedSemaphore(OwnedSemaphore semaphore) {
  if (semaphore == nullptr) return FALSE;
  posix::SemaphoreObject* object = semaphore->object;
  const bool closed = posix::CloseTableHandle(object->handle());
  posix::DropObjectReference(object);
  return closed ? TRUE : FALSE;
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
