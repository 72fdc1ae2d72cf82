// vesk::concurrent::MultipleEvent: 32 independent flags with one wait for any of them.
#pragma once

#include <vesk/config.h>

namespace vesk {
namespace concurrent {

struct MultipleEventRecord;

// Flags numbered 0 to 31 and one wait that returns while at least one of them is set. Built
// on a manual-reset Event, a Mutex that serialises flag changes, and a 32-bit flag word; when
// the mutex is free the event is set exactly when some flag is set.
//
// An index outside 0..31 names no flag: Set and Reset ignore it and IsSet answers false.
// Every operation may be called from any number of threads at once. Wait and TimedWait do not
// take the mutex, so waiters never hold up Set/Reset; flags can change between a wait's
// return and a following IsSet (wait, test each flag, Reset the handled ones). A wait
// consumes nothing. Destroy the object only when no other thread uses it or waits on it.
//
// Failures: without memory the constructor throws std::bad_alloc and leaves nothing behind. A
// kernel event that cannot be created is not reported; the flags then work as ever, but the
// waits cannot block: Wait returns at once and TimedWait reports at once whether a flag is set.
class VESK_API MultipleEvent {
 public:
  // Starts with no flag set.
  MultipleEvent();
  virtual ~MultipleEvent();

  // Sets flag `index`; waiters pass from now on.
  void Set(int index);
  // Clears flag `index`; when no flag is left set, waits block again.
  void Reset(int index);
  // Clears every flag.
  void ResetAll();
  // Whether flag `index` is set at this moment.
  bool IsSet(int index);
  // Blocks until at least one flag is set (returns at once while one is).
  void Wait();
  // Like Wait with a limit in milliseconds (0xFFFFFFFF: none): true when some flag was set
  // within it, false on timeout.
  bool TimedWait(ULong timeout_ms);

 private:
  MultipleEvent(const MultipleEvent&) = delete;
  MultipleEvent& operator=(const MultipleEvent&) = delete;

  MultipleEventRecord* record_;
};

}  // namespace concurrent
}  // namespace vesk
