// Semaphores of the POSIX kernel layer: a count and a maximum, on the waitable core, with the
// count in a state word that releases and waits change without the lock while nobody is queued.
//
// The word holds the count (up to 2^31 - 1) and kWaiters, the mark that a thread is queued,
// which changes only under the lock. A queued thread means the count is 0: a release that finds
// the mark takes the lock and hands its units to the oldest queued waiters first, and a wait
// that finds the count 0 marks kWaiters in the same compare-exchange, under the lock, before it
// queues. So no unit is lost, queued threads are served in the order they came, and a thread
// that has not queued yet may still take a unit that a release put into the count.
#include <cstdint>
#include <new>

#include "platform/kernel.h"
#include "platform/posix/waitable.h"

namespace vesk {
namespace platform {
namespace posix {

class SemaphoreObject final : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG maximum)
      : Waitable(ObjectType::kSemaphore),
        state_(static_cast<std::uint32_t>(count)),
        maximum_(static_cast<std::uint32_t>(maximum)) {}

  // Raises the count by `release` and hands units to the oldest waiters. Fails without any
  // change when the count would pass the maximum or `release` is not positive.
  bool Release(LONG release, LONG* previous) {
    if (release <= 0) return false;
    const auto units = static_cast<std::uint32_t>(release);
    std::uint32_t state = state_.load(std::memory_order_relaxed);
    while ((state & kWaiters) == 0) {
      if (units > maximum_ - state) return false;
      if (state_.compare_exchange_weak(state, state + units, std::memory_order_release,
                                       std::memory_order_relaxed)) {
        if (previous != nullptr) *previous = static_cast<LONG>(state);
        return true;
      }
    }
    return ReleaseToWaiters(units, previous);
  }

  // A unit in the count is taken with one compare-exchange; without one the wait takes the
  // lock and queues at once. Polling the count before queueing was measured: it speeds a round
  // trip between two threads only while the partner has a processor to itself, slows it on a
  // busy machine, and burns processor time in every wait that ends up asleep.
  DWORD WaitFast(DWORD milliseconds) {
    std::uint32_t state = state_.load(std::memory_order_relaxed);
    while ((state & kCount) != 0) {
      if (state_.compare_exchange_weak(state, state - 1, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        return WAIT_OBJECT_0;
      }
    }
    if (milliseconds == 0) return WAIT_TIMEOUT;
    return Wait(milliseconds);
  }

 private:
  static constexpr std::uint32_t kWaiters = 1u << 31;
  static constexpr std::uint32_t kCount = kWaiters - 1;

  // The slow release: under the lock, units go to queued waiters first, the rest into the count.
  // Out of line, so that the release without waiters saves no registers and sets up no frame
  // for the wake list.
  __attribute__((noinline)) bool ReleaseToWaiters(std::uint32_t units, LONG* previous) {
    WakeList wakes;
    FutexLockGuard guard(lock_);
    std::uint32_t state = state_.load(std::memory_order_relaxed);
    if ((state & kWaiters) == 0) {
      // The queue emptied before the lock was ours; calls without the lock may run again.
      for (;;) {
        if (units > maximum_ - state) return false;
        if (state_.compare_exchange_weak(state, state + units, std::memory_order_release,
                                         std::memory_order_relaxed)) {
          if (previous != nullptr) *previous = static_cast<LONG>(state);
          return true;
        }
      }
    }
    // Queued waiters: the count is 0 and only calls under the lock change the word.
    if (units > maximum_) return false;
    if (previous != nullptr) *previous = 0;
    while (units > 0 && GrantOneLocked(&wakes)) --units;
    state_.store(HasWaitersLocked() ? kWaiters : units, std::memory_order_release);
    return true;
  }

  bool TryConsumeLocked(bool will_queue) override {
    std::uint32_t state = state_.load(std::memory_order_relaxed);
    for (;;) {
      if ((state & kCount) != 0) {
        if (state_.compare_exchange_weak(state, state - 1, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
          return true;
        }
        continue;
      }
      if (!will_queue || (state & kWaiters) != 0) return false;
      if (state_.compare_exchange_weak(state, state | kWaiters, std::memory_order_relaxed,
                                       std::memory_order_relaxed)) {
        return false;
      }
    }
  }

  // Nobody queued and the count 0: only this call, under the lock, changes the word now.
  void QueueEmptiedLocked() override { state_.store(0, std::memory_order_relaxed); }

  std::atomic<std::uint32_t> state_;
  const std::uint32_t maximum_;
};

DWORD WaitForSemaphore(KernelObject* semaphore, DWORD milliseconds) {
  return static_cast<SemaphoreObject*>(semaphore)->WaitFast(milliseconds);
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
  auto* semaphore = static_cast<posix::SemaphoreObject*>(ref.get());
  return semaphore->Release(release_count, previous_count) ? TRUE : FALSE;
}

// The owner's hold is one reference of its own, dropped after the handle is closed.
OwnedSemaphore OwnSemaphore(HANDLE handle) {
  return static_cast<OwnedSemaphore>(
      posix::LookupHandle(handle, posix::ObjectType::kSemaphore).Detach());
}

BOOL ReleaseOwnedSemaphore(OwnedSemaphore semaphore, LONG release_count, LONG* previous_count) {
  if (semaphore == nullptr) return FALSE;
  return semaphore->Release(release_count, previous_count) ? TRUE : FALSE;
}

DWORD WaitForOwnedSemaphore(OwnedSemaphore semaphore, DWORD milliseconds) {
  if (semaphore == nullptr) return WAIT_FAILED;
  return semaphore->WaitFast(milliseconds);
}

BOOL CloseOwnedSemaphore(OwnedSemaphore semaphore) {
  if (semaphore == nullptr) return FALSE;
  const bool closed = posix::CloseTableHandle(semaphore->handle());
  posix::DropObjectReference(semaphore);
  return closed ? TRUE : FALSE;
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
