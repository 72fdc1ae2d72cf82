// Events of the POSIX kernel layer: manual- and auto-reset, on the waitable core, with a state
// word that Set, Reset, Pulse and the wait change without the lock while nobody is queued.
//
// The word holds kSet (the event is set), kWaiters (a thread is queued; changed only under the
// lock) and kManual (the kind, fixed). Set and kWaiters never hold at once: a Set that finds a
// thread queued releases it instead of setting (all of them for manual-reset), and a wait that
// finds the event not set marks kWaiters in the same compare-exchange that found it so, under
// the lock, before it queues. So a Set either sees the mark and takes the lock, behind which the
// waiter is queued, or sets the word before the waiter's compare-exchange, which then sees it:
// no wake-up is lost. Calls that find nobody queued are one load or one read-modify-write.
#include <new>

#include "platform/kernel.h"
#include "platform/posix/waitable.h"

namespace vesk {
namespace platform {
namespace posix {

class EventObject final : public Waitable {
 public:
  EventObject(bool manual_reset, bool initial_state)
      : Waitable(ObjectType::kEvent),
        state_((manual_reset ? kManual : 0u) | (initial_state ? kSet : 0u)) {}

  // Manual-reset: set until reset, every present waiter passes. Auto-reset: the oldest waiter
  // passes and the event stays not set, or with nobody waiting the event stays set for the
  // next wait (a second Set before that changes nothing). Everything the caller did before is
  // seen by a wait that passes on this state, also when the event was set already.
  void Set() {
    std::uint32_t state = state_.load(std::memory_order_relaxed);
    while ((state & kWaiters) == 0) {
      if (state_.compare_exchange_weak(state, state | kSet, std::memory_order_release,
                                       std::memory_order_relaxed)) {
        return;
      }
    }
    WakeList wakes;
    FutexLockGuard guard(lock_);
    if ((state_.load(std::memory_order_relaxed) & kManual) != 0) {
      GrantAllLocked(&wakes);
      ChangeLocked(kSet, kWaiters);
    } else if (GrantOneLocked(&wakes)) {
      if (!HasWaitersLocked()) ChangeLocked(0, kWaiters);
    } else {
      // The queue emptied before the lock was ours, which cleared kWaiters.
      ChangeLocked(kSet, 0);
    }
  }

  void Reset() {
    if ((state_.load(std::memory_order_relaxed) & kSet) != 0) {
      state_.fetch_and(~kSet, std::memory_order_relaxed);
    }
  }

  // Releases the waiters of this moment (all, or the oldest for auto-reset) and leaves the event
  // not set; with nobody waiting it only resets.
  void Pulse() {
    if ((state_.load(std::memory_order_relaxed) & kWaiters) == 0) {
      Reset();
      return;
    }
    WakeList wakes;
    FutexLockGuard guard(lock_);
    if ((state_.load(std::memory_order_relaxed) & kManual) != 0) {
      GrantAllLocked(&wakes);
    } else {
      GrantOneLocked(&wakes);
    }
    ChangeLocked(0, HasWaitersLocked() ? kSet : kSet | kWaiters);
  }

  // A set manual-reset event passes on one load; a set auto-reset one on one compare-exchange
  // that consumes it. A wait that would block takes the lock.
  DWORD WaitFast(DWORD milliseconds) {
    std::uint32_t state = state_.load(std::memory_order_acquire);
    if ((state & (kSet | kManual)) == (kSet | kManual)) return WAIT_OBJECT_0;
    while ((state & kSet) != 0) {
      if (state_.compare_exchange_weak(state, state & ~kSet, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        return WAIT_OBJECT_0;
      }
    }
    if (milliseconds == 0) return WAIT_TIMEOUT;
    return Wait(milliseconds);
  }

 private:
  static constexpr std::uint32_t kSet = 1;
  static constexpr std::uint32_t kWaiters = 2;
  static constexpr std::uint32_t kManual = 4;

  bool TryConsumeLocked(bool will_queue) override {
    std::uint32_t state = state_.load(std::memory_order_acquire);
    for (;;) {
      if ((state & kSet) != 0) {
        if ((state & kManual) != 0) return true;
        if (state_.compare_exchange_weak(state, state & ~kSet, std::memory_order_acquire,
                                         std::memory_order_acquire)) {
          return true;
        }
        continue;
      }
      if (!will_queue || (state & kWaiters) != 0) return false;
      if (state_.compare_exchange_weak(state, state | kWaiters, std::memory_order_acquire,
                                       std::memory_order_acquire)) {
        return false;
      }
    }
  }

  void QueueEmptiedLocked() override { ChangeLocked(0, kWaiters); }

  // With lock_ held: sets the bits of `set` and clears those of `clear` in one step (calls
  // without the lock may change kSet meanwhile). A release, for what a Set publishes.
  void ChangeLocked(std::uint32_t set, std::uint32_t clear) {
    std::uint32_t state = state_.load(std::memory_order_relaxed);
    while (!state_.compare_exchange_weak(state, (state | set) & ~clear, std::memory_order_release,
                                         std::memory_order_relaxed)) {
    }
  }

  std::atomic<std::uint32_t> state_;
};

DWORD WaitForEvent(KernelObject* event, DWORD milliseconds) {
  return static_cast<EventObject*>(event)->WaitFast(milliseconds);
}

namespace {

EventObject* LookupEvent(HANDLE handle, ObjectRef* ref) {
  *ref = LookupHandle(handle, ObjectType::kEvent);
  return static_cast<EventObject*>(ref->get());
}

}  // namespace
}  // namespace posix

namespace backend {

// Named events would be shared between processes, which this layer does not offer: a name
// makes the creation fail rather than hand out an event nobody else can open.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state,
                    const char* name) {
  if (name != nullptr) return nullptr;
  auto* event =
      new (std::nothrow) posix::EventObject(manual_reset != FALSE, initial_state != FALSE);
  if (event == nullptr) return nullptr;
  return posix::InsertObject(event, 0, nullptr);
}

BOOL SetEvent(HANDLE handle) {
  posix::ObjectRef ref;
  posix::EventObject* event = posix::LookupEvent(handle, &ref);
  if (event == nullptr) return FALSE;
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  posix::ObjectRef ref;
  posix::EventObject* event = posix::LookupEvent(handle, &ref);
  if (event == nullptr) return FALSE;
  event->Reset();
  return TRUE;
}

BOOL PulseEvent(HANDLE handle) {
  posix::ObjectRef ref;
  posix::EventObject* event = posix::LookupEvent(handle, &ref);
  if (event == nullptr) return FALSE;
  event->Pulse();
  return TRUE;
}

// The owner's hold is one reference of its own, dropped after the handle is closed.
OwnedEvent OwnEvent(HANDLE handle) {
  return static_cast<OwnedEvent>(posix::LookupHandle(handle, posix::ObjectType::kEvent).Detach());
}

BOOL SetOwnedEvent(OwnedEvent event) {
  if (event == nullptr) return FALSE;
  event->Set();
  return TRUE;
}

BOOL ResetOwnedEvent(OwnedEvent event) {
  if (event == nullptr) return FALSE;
  event->Reset();
  return TRUE;
}

BOOL PulseOwnedEvent(OwnedEvent event) {
  if (event == nullptr) return FALSE;
  event->Pulse();
  return TRUE;
}

DWORD WaitForOwnedEvent(OwnedEvent event, DWORD milliseconds) {
  if (event == nullptr) return WAIT_FAILED;
  return event->WaitFast(milliseconds);
}

BOOL CloseOwnedEvent(OwnedEvent event) {
  if (event == nullptr) return FALSE;
  const bool closed = posix::CloseTableHandle(event->handle());
  posix::DropObjectReference(event);
  return closed ? TRUE : FALSE;
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
