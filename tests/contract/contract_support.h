// Helpers shared by the contract suites: the clock, bounded waits on other threads, and the
// name generator that labels each instantiation with the name of the object it runs against.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace contract {

using Clock = std::chrono::steady_clock;

// Windows rounds timed waits to its timer tick (about 16 ms), so a wait may end that much early.
constexpr long long kTickMs = 20;

inline long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

inline void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits until `counter` reaches `value` or `limit_ms` pass; returns the value seen.
inline int AwaitCount(const std::atomic<int>& counter, int value, int limit_ms = 10000) {
  const Clock::time_point start = Clock::now();
  while (counter.load() < value && MillisecondsSince(start) < limit_ms) Pause(1);
  return counter.load();
}

// Gives threads that have announced themselves time to block in the call they make next.
inline void Settle() { Pause(200); }

// Names each typed instantiation after its type's kName.
struct NameOf {
  template <typename T>
  static std::string GetName(int) {
    return T::kName;
  }
};

}  // namespace contract
