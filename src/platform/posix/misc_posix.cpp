// Sleep, the Interlocked counters and module notifications of the POSIX kernel layer.
#include <errno.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include "platform/kernel.h"
#include "platform/posix/futex.h"

namespace vesk {
namespace platform {
namespace backend {

LONG InterlockedIncrement(LONG volatile* value) {
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

// 0 gives up the rest of the time slice; INFINITE never returns; anything else sleeps at least
// that long on the monotonic clock, also across signals.
void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) pause();
  }
  timespec deadline = posix::DeadlineAfter(milliseconds);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

// Linux has no per-thread notifications of a module's entry routine to turn off.
BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

}  // namespace backend
}  // namespace platform
}  // namespace vesk
