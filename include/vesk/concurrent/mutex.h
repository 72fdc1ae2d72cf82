// vesk::concurrent::Mutex: a re-entrant lock between the threads of one process.
#pragma once

#include <vesk/config.h>

namespace vesk {
namespace concurrent {

struct MutexRecord;

// A re-entrant lock built on a critical section. The thread that holds it may lock it again;
// it is free once that thread has unlocked it as often as it locked it (TryLock levels
// included). Lock, TryLock and Unlock may be called from any number of threads at once; only
// the holding thread unlocks, never more often than it locked. Destroy it only while nobody
// holds it and no thread is blocked in Lock. Threads blocked in Lock are released in no
// particular order. It cannot be copied, assigned, named or shared with another process.
//
// Failures: without memory for its record the constructor throws std::bad_alloc and leaves
// nothing behind. The lock itself needs no kernel object and cannot fail to be created.
class VESK_API Mutex {
 public:
  Mutex();
  ~Mutex();

  // Blocks until the calling thread holds the lock; a holder adds one level.
  void Lock();
  // Never blocks: true when the calling thread now holds the lock (one more level if it held
  // it already), false when another thread holds it (nothing changes then).
  bool TryLock();
  // Gives up one level of the calling thread's hold; the lock is free after the last.
  void Unlock();

 private:
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  MutexRecord* record_;
};

}  // namespace concurrent
}  // namespace vesk
