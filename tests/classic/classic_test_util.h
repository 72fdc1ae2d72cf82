// Helpers shared by the classic-family tests.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace classic_test {

using Clock = std::chrono::steady_clock;

inline long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// True when a thread other than the caller can take the mutex at this moment. CMyMutex holds
// nothing but its critical section, at the object's own address, so the probe tries that
// critical section directly and never blocks.
inline bool FreeForOtherThread(CMyMutex& mutex) {
  bool taken = false;
  std::thread probe([&] {
    auto* section = reinterpret_cast<vesk::platform::CRITICAL_SECTION*>(&mutex);
    taken = vesk::platform::TryEnterCriticalSection(section) != FALSE;
    if (taken) vesk::platform::LeaveCriticalSection(section);
  });
  probe.join();
  return taken;
}

// Polls `done` until it is true or `limit_ms` has passed; returns its last value.
inline bool WaitFor(const std::atomic<bool>& done, int limit_ms = 10000) {
  const Clock::time_point start = Clock::now();
  while (!done.load()) {
    if (MillisecondsSince(start) > limit_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace classic_test
