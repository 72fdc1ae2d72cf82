// MultipleEvent: a flag word guarded by a Mutex, mirrored by a manual-reset Event.
#include "vesk/concurrent/multiple_event.h"

#include <atomic>

#include "vesk/concurrent/event.h"
#include "vesk/concurrent/mutex.h"

namespace vesk {
namespace concurrent {

// Declared in this order so that the mutex is destroyed before the event. The flag word is
// changed only under the mutex; it is atomic so that IsSet can read it without the mutex
// (the value it answers is the same one a locked read would give at that moment).
struct MultipleEventRecord {
  Event event{false, true};
  Mutex mutex;
  std::atomic<ULong> flags{0};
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

// Under the mutex the event is set exactly when the word is not 0, so the event only needs
// to change when the word goes from 0 to not 0 or back; every other change leaves it as is.

void MultipleEvent::Set(int index) {
  if (!HasMask(index)) return;
  ScopedLock lock(record_->mutex);
  const ULong old = record_->flags.load(std::memory_order_relaxed);
  record_->flags.store(old | MaskOf(index), std::memory_order_release);
  if (old == 0) record_->event.Set();
}

void MultipleEvent::Reset(int index) {
  if (!HasMask(index)) return;
  ScopedLock lock(record_->mutex);
  const ULong old = record_->flags.load(std::memory_order_relaxed);
  const ULong now = old & ~MaskOf(index);
  if (now == old) return;
  record_->flags.store(now, std::memory_order_release);
  if (now == 0) record_->event.Reset();
}

void MultipleEvent::ResetAll() {
  ScopedLock lock(record_->mutex);
  record_->flags.store(0, std::memory_order_release);
  record_->event.Reset();
}

bool MultipleEvent::IsSet(int index) {
  if (!HasMask(index)) return false;
  return (record_->flags.load(std::memory_order_acquire) & MaskOf(index)) != 0;
}

void MultipleEvent::Wait() { record_->event.Wait(); }

bool MultipleEvent::TimedWait(ULong timeout_ms) { return record_->event.TimedWait(timeout_ms); }

}  // namespace concurrent
}  // namespace vesk
