// The waitable-object core, WaitForSingleObject and CloseHandle of the POSIX kernel layer.
#include "platform/posix/waitable.h"

#include "platform/kernel.h"

namespace vesk {
namespace platform {
namespace posix {

void WakeList::Grant(Waiter* waiter) {
  std::atomic<std::uint32_t>* word = &waiter->granted;
  word->store(1, std::memory_order_release);
  if (count_ < kCapacity) {
    words_[count_++] = word;
  } else {
    // Rare (a manual-reset event releasing many waiters): wake this one at once.
    FutexWake(word, 1);
  }
}

void WakeList::WakeAll() {
  // The waiter may already have seen its grant and returned; a wake-up of its old address is
  // then a no-op or a spurious wake-up, which every futex sleeper tolerates.
  for (int i = 0; i < count_; ++i) FutexWake(words_[i], 1);
  count_ = 0;
}

void Waitable::EnqueueLocked(Waiter* waiter) {
  waiter->prev = tail_;
  waiter->next = nullptr;
  if (tail_ != nullptr) {
    tail_->next = waiter;
  } else {
    head_ = waiter;
  }
  tail_ = waiter;
}

void Waitable::RemoveLocked(Waiter* waiter) {
  if (waiter->prev != nullptr) {
    waiter->prev->next = waiter->next;
  } else {
    head_ = waiter->next;
  }
  if (waiter->next != nullptr) {
    waiter->next->prev = waiter->prev;
  } else {
    tail_ = waiter->prev;
  }
  waiter->next = nullptr;
  waiter->prev = nullptr;
}

bool Waitable::GrantOneLocked(WakeList* wakes) {
  Waiter* waiter = head_;
  if (waiter == nullptr) return false;
  RemoveLocked(waiter);
  wakes->Grant(waiter);
  return true;
}

void Waitable::GrantAllLocked(WakeList* wakes) {
  while (GrantOneLocked(wakes)) {
  }
}

DWORD Waitable::Wait(DWORD milliseconds) {
  Waiter waiter;
  lock_.Lock();
  if (TryConsumeLocked(milliseconds != 0)) {
    lock_.Unlock();
    return WAIT_OBJECT_0;
  }
  if (milliseconds == 0) {
    lock_.Unlock();
    return WAIT_TIMEOUT;
  }
  EnqueueLocked(&waiter);
  lock_.Unlock();

  const bool limited = milliseconds != INFINITE;
  timespec deadline{};
  if (limited) deadline = DeadlineAfter(milliseconds);
  for (;;) {
    if (waiter.granted.load(std::memory_order_acquire) != 0) return WAIT_OBJECT_0;
    if (limited && DeadlinePassed(deadline)) break;
    FutexWait(&waiter.granted, 0, limited ? &deadline : nullptr);
  }

  // Out of time: leave the queue, unless a grant came in first (grants happen under the lock).
  FutexLockGuard guard(lock_);
  if (waiter.granted.load(std::memory_order_acquire) != 0) return WAIT_OBJECT_0;
  RemoveLocked(&waiter);
  if (!HasWaitersLocked()) QueueEmptiedLocked();
  return WAIT_TIMEOUT;
}

DWORD WaitFor(KernelObject* object, DWORD milliseconds) {
  switch (object->type()) {
    case ObjectType::kEvent:
      return WaitForEvent(object, milliseconds);
    case ObjectType::kSemaphore:
      return WaitForSemaphore(object, milliseconds);
    case ObjectType::kThread:
      break;
  }
  return static_cast<Waitable*>(object)->Wait(milliseconds);
}

}  // namespace posix

namespace backend {

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  posix::ObjectRef ref = posix::LookupHandle(handle);
  if (!ref) return WAIT_FAILED;
  // The reference keeps the object alive for the whole wait, also when the handle is closed
  // meanwhile: the waiter then stays blocked until the object is signalled or its time runs out.
  return posix::WaitFor(ref.get(), milliseconds);
}

BOOL CloseHandle(HANDLE handle) { return posix::CloseTableHandle(handle) ? TRUE : FALSE; }

}  // namespace backend
}  // namespace platform
}  // namespace vesk
