// The one waitable-object core behind events, semaphores and threads of the POSIX kernel layer.
//
// Each object has a small lock and an explicit FIFO queue of the threads waiting on it at this
// moment; every waiter sleeps on its own futex word. A signal is handed to a waiter by taking it
// out of the queue and marking it granted under the lock, so what a wait consumes (an auto-reset
// event's set state, one unit of a semaphore) is consumed at that moment and a pulse reaches
// exactly the waiters present when it happens. A waiter whose time runs out leaves the queue
// under the lock, unless it was granted first, in which case its wait succeeds.
//
// Events and semaphores also keep their state in one atomic word that a call changes without
// the lock while nobody is queued; the word says whether somebody is, and that part of it
// changes only under the lock (see event_posix.cpp and semaphore_posix.cpp).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/posix/futex.h"
#include "platform/posix/handle_table.h"

namespace vesk {
namespace platform {
namespace posix {

// A thread blocked in a wait; lives on that thread's stack while it is queued.
struct Waiter {
  Waiter* next = nullptr;
  Waiter* prev = nullptr;
  std::atomic<std::uint32_t> granted{0};
};

// Collects granted waiters under an object's lock and wakes them once the lock is released, so
// woken threads do not run into a held lock.
class WakeList {
 public:
  WakeList() = default;
  WakeList(const WakeList&) = delete;
  WakeList& operator=(const WakeList&) = delete;
  ~WakeList() { WakeAll(); }

  // Marks `waiter` granted; call with the object's lock held, after taking it out of the queue.
  void Grant(Waiter* waiter);
  // Wakes what was granted; call after releasing the lock.
  void WakeAll();

 private:
  static constexpr int kCapacity = 16;
  std::atomic<std::uint32_t>* words_[kCapacity];
  int count_ = 0;
};

// Each object starts a cache line of its own, so that the threads signalling and waiting on one
// object do not share a line with those of a neighbouring one (two semaphores of a round trip).
class alignas(64) Waitable : public KernelObject {
 public:
  explicit Waitable(ObjectType type) : KernelObject(type) {}

  // WAIT_OBJECT_0 when the object was signalled within `milliseconds` (consuming what the object
  // type consumes), WAIT_TIMEOUT otherwise. 0 only tests; INFINITE never runs out. Takes the
  // lock at once: objects with a fast path try it first (WaitFor below).
  DWORD Wait(DWORD milliseconds);

 protected:
  // With lock_ held: if the object is signalled, consume one wait's worth and return true.
  // Otherwise return false; when `will_queue` is true the caller queues itself next, which an
  // object with a state word marks there in the same atomic step that found it not signalled.
  virtual bool TryConsumeLocked(bool will_queue) = 0;
  // With lock_ held, once a waiter whose time ran out has left the queue empty.
  virtual void QueueEmptiedLocked() {}

  // With lock_ held: grant the oldest waiter; false when none waits.
  bool GrantOneLocked(WakeList* wakes);
  // With lock_ held: grant every waiter present.
  void GrantAllLocked(WakeList* wakes);
  // With lock_ held: whether a thread is queued.
  bool HasWaitersLocked() const { return head_ != nullptr; }

  FutexLock lock_;

 private:
  void EnqueueLocked(Waiter* waiter);
  void RemoveLocked(Waiter* waiter);

  Waiter* head_ = nullptr;
  Waiter* tail_ = nullptr;
};

// WaitForSingleObject on an object of any kind: the event's and the semaphore's own wait, with
// their fast paths, or the core's.
DWORD WaitFor(KernelObject* object, DWORD milliseconds);
DWORD WaitForEvent(KernelObject* event, DWORD milliseconds);          // event_posix.cpp
DWORD WaitForSemaphore(KernelObject* semaphore, DWORD milliseconds);  // semaphore_posix.cpp

}  // namespace posix
}  // namespace platform
}  // namespace vesk
