// Events of the POSIX kernel layer: manual- and auto-reset, on the waitable core.
#include <new>

#include "platform/kernel.h"
#include "platform/posix/waitable.h"

namespace vesk {
namespace platform {
namespace posix {
namespace {

class EventObject final : public Waitable {
 public:
  EventObject(bool manual_reset, bool initial_state)
      : Waitable(ObjectType::kEvent), manual_reset_(manual_reset), set_(initial_state) {}

  // Manual-reset: set until reset, every present waiter passes. Auto-reset: the oldest waiter
  // passes and the event stays not set, or with nobody waiting the event stays set for the
  // next wait (a second Set before that changes nothing).
  void Set() {
    WakeList wakes;
    FutexLockGuard guard(lock_);
    if (manual_reset_) {
      set_ = true;
      GrantAllLocked(&wakes);
    } else if (!GrantOneLocked(&wakes)) {
      set_ = true;
    }
  }

  void Reset() {
    FutexLockGuard guard(lock_);
    set_ = false;
  }

  // Releases the waiters of this moment (all, or the oldest for auto-reset) and leaves the event
  // not set; with nobody waiting it only resets.
  void Pulse() {
    WakeList wakes;
    FutexLockGuard guard(lock_);
    if (manual_reset_) {
      GrantAllLocked(&wakes);
    } else {
      GrantOneLocked(&wakes);
    }
    set_ = false;
  }

 private:
  bool TryConsumeLocked() override {
    if (!set_) return false;
    if (!manual_reset_) set_ = false;
    return true;
  }

  const bool manual_reset_;
  bool set_;
};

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

}  // namespace backend
}  // namespace platform
}  // namespace vesk
