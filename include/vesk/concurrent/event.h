// vesk::concurrent::Event: the owner of one unnamed kernel event, a flag that threads wait for.
//
// A manual-reset event, once set, stays set and lets every present and later waiter through
// until Reset. An auto-reset event lets one waiter through per Set (or stays set until one wait
// consumes it); a successful wait consumes the set state. Pulse releases the threads waiting at
// that moment (manual-reset: all of them, auto-reset: at most one) and leaves the event not set;
// with nobody waiting it only resets.
//
// Any number of threads may call Set, Pulse, Reset, Wait and TimedWait on one object at once;
// the kernel object serialises them, and everything a thread did before Set or Pulse happens
// before the return of a wait that the call released. Destroy the object only once no thread
// uses it or waits on it.
//
// Failures: without memory for its cell the constructor throws std::bad_alloc and leaves nothing
// behind. A kernel event that cannot be created is not reported; the object is then inert: Set,
// Pulse and Reset do nothing, Wait returns at once and TimedWait returns false.
#ifndef VESK_CONCURRENT_EVENT_H
#define VESK_CONCURRENT_EVENT_H

#include <vesk/config.h>

namespace vesk {
namespace concurrent {

class VESK_API Event {
 public:
  // A manual-reset event that starts not set.
  Event();
  // An event that starts set when `initial_state` is true, manual-reset when `manual_reset` is
  // true and auto-reset otherwise.
  explicit Event(bool initial_state, bool manual_reset = true);
  // Closes the kernel event. No thread may use or wait on the object any more.
  ~Event();

  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Sets the event (see the header comment for what each kind releases).
  void Set();
  // Releases the threads waiting at this moment and leaves the event not set.
  void Pulse();
  // Makes the event not set.
  void Reset();
  // Blocks until the event is set, consuming an auto-reset event's set state. Returns at once
  // when the wait fails (an inert object).
  void Wait();
  // Like Wait, giving up after `timeout` milliseconds (0 only tests, 0xFFFFFFFF waits without
  // limit). True exactly when the event was set within the time; false after a timeout or a
  // failed wait, which consume nothing.
  bool TimedWait(ULong timeout);

 private:
  struct Cell;
  Cell* cell_;
};

}  // namespace concurrent
}  // namespace vesk

#endif  // VESK_CONCURRENT_EVENT_H
