// MultipleEvent: a flag word guarded by a Mutex, mirrored by a manual-reset Event.
#include "vesk/concurrent/multiple_event.h"

#include <atomic>

#include "platform/cell.h"

#include "vesk/concurrent/event.h"
#include "vesk/concurrent/mutex.h"

namespace vesk {
namespace concurrent {

// Declared in this order so that the mutex is destroyed before the event.
//
// The flag word is changed only under the mutex and read atomically anywhere. The event is
// kept only for threads that block: `waiters` counts the threads inside Wait/TimedWait, and a
// flag change touches the kernel event only when a waiter may be blocked on it (Set) or when it
// is set and the word has become 0 (Reset, ResetAll). A waiter registers in `waiters` and then
// reads the word again; Set stores the word and then reads `waiters`, both sequentially
// consistent, so either the waiter sees the flag and returns, or Set sees the waiter and sets
// the event. Under the mutex, `event_set` is the event's state, and the event is set only
// while the word is not 0. Waits thus behave as waits on an event that is set exactly while
// some flag is, without two kernel calls on every Set/Reset pair.
struct MultipleEventRecord : platform::HeapCell {
  Event event{false, true};
  Mutex mutex;
  std::atomic<ULong> flags{0};
  std::atomic<Long> waiters{0};
  bool event_set = false;  // guarded by mutex
};

namespace {

constexpr int kFlagCount = 32;

bool HasMask(int index) { return index >= 0 && index < kFlagCount; }

ULong MaskOf(int index) { return ULong{1} << index; }

// Holds the mutex for one operation and releases it on every way out.
class ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex) : mutex_(mutex), held_(true) { mutex_.Lock(); }
  ~ScopedLock() {
    if (held_) mutex_.Unlock();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& mutex_;
  bool held_;
};

}  // namespace

MultipleEvent::MultipleEvent() : record_(new MultipleEventRecord) { ResetAll(); }

MultipleEvent::~MultipleEvent() { delete record_; }

void MultipleEvent::Set(int index) {
  if (!HasMask(index)) return;
  ScopedLock lock(record_->mutex);
  const ULong old = record_->flags.load(std::memory_order_relaxed);
  record_->flags.store(old | MaskOf(index), std::memory_order_seq_cst);
  if (!record_->event_set && record_->waiters.load(std::memory_order_seq_cst) > 0) {
    record_->event.Set();
    record_->event_set = true;
  }
}

void MultipleEvent::Reset(int index) {
  if (!HasMask(index)) return;
  ScopedLock lock(record_->mutex);
  const ULong old = record_->flags.load(std::memory_order_relaxed);
  const ULong now = old & ~MaskOf(index);
  if (now == old) return;
  record_->flags.store(now, std::memory_order_release);
  if (now == 0 && record_->event_set) {
    record_->event.Reset();
    record_->event_set = false;
  }
}

void MultipleEvent::ResetAll() {
  ScopedLock lock(record_->mutex);
  record_->flags.store(0, std::memory_order_release);
  if (record_->event_set) {
    record_->event.Reset();
    record_->event_set = false;
  }
}

bool MultipleEvent::IsSet(int index) {
  if (!HasMask(index)) return false;
  return (record_->flags.load(std::memory_order_acquire) & MaskOf(index)) != 0;
}

void MultipleEvent::Wait() {
  if (record_->flags.load(std::memory_order_seq_cst) != 0) return;
  record_->waiters.fetch_add(1, std::memory_order_seq_cst);
  if (record_->flags.load(std::memory_order_seq_cst) == 0) record_->event.Wait();
  record_->waiters.fetch_sub(1, std::memory_order_relaxed);
}

bool MultipleEvent::TimedWait(ULong timeout_ms) {
  if (record_->flags.load(std::memory_order_seq_cst) != 0) return true;
  record_->waiters.fetch_add(1, std::memory_order_seq_cst);
  const bool set =
      record_->flags.load(std::memory_order_seq_cst) != 0 || record_->event.TimedWait(timeout_ms);
  record_->waiters.fetch_sub(1, std::memory_order_relaxed);
  return set;
}

}  // namespace concurrent
}  // namespace vesk
