// Futex words, monotonic deadlines and the small internal lock of the POSIX kernel layer.
//
// Every blocking call of the layer sleeps on a 32-bit futex word. The word itself is a
// std::atomic, so the orderings that the layer relies on are expressed by atomic operations
// (which the thread sanitizer understands); the futex system call only parks and wakes.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace vesk {
namespace platform {
namespace posix {

// Tells the processor that the caller is spinning.
#if defined(__x86_64__) || defined(__i386__)
inline void CpuRelax() { __builtin_ia32_pause(); }
#else
inline void CpuRelax() {}
#endif

// Parks the caller while the 32-bit word at `word` holds `expected`, until woken, until the
// absolute CLOCK_MONOTONIC time `deadline` (nullptr: no limit) or spuriously. Callers re-check
// their condition. The word is half of a wider atomic where a lock packs more than 32 bits.
inline void FutexWaitAt(void* word, std::uint32_t expected, const timespec* deadline) {
  // FUTEX_WAIT_BITSET takes an absolute timeout on CLOCK_MONOTONIC.
  syscall(SYS_futex, static_cast<std::uint32_t*>(word), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG,
          expected, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
}

// Wakes up to `count` threads parked on the word at `word`. Waking an address nobody waits on,
// or whose owner has already returned, is harmless: it can only cause a spurious wake-up.
inline void FutexWakeAt(void* word, int count) {
  syscall(SYS_futex, static_cast<std::uint32_t*>(word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count,
          nullptr, nullptr, 0);
}

inline void FutexWait(std::atomic<std::uint32_t>* word, std::uint32_t expected,
                      const timespec* deadline) {
  FutexWaitAt(word, expected, deadline);
}

inline void FutexWake(std::atomic<std::uint32_t>* word, int count) { FutexWakeAt(word, count); }

// A point in time on CLOCK_MONOTONIC `milliseconds` from now.
inline timespec DeadlineAfter(std::uint32_t milliseconds) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long nsec = static_cast<long long>(now.tv_nsec) +
                   static_cast<long long>(milliseconds % 1000u) * 1000000LL;
  timespec at;
  at.tv_sec = now.tv_sec + static_cast<time_t>(milliseconds / 1000u) +
              static_cast<time_t>(nsec / 1000000000LL);
  at.tv_nsec = static_cast<long>(nsec % 1000000000LL);
  return at;
}

// True once CLOCK_MONOTONIC has reached `deadline`.
inline bool DeadlinePassed(const timespec& deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec > deadline.tv_sec ||
         (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// A non-recursive lock on one futex word: 0 free, 1 held, 2 held with sleepers. Constant-
// initialised and trivially destructible, so it may live in static storage and in the fixed
// storage of a critical section. Lock acquires, Unlock releases (the word's orderings).
class FutexLock {
 public:
  constexpr FutexLock() : word_(0) {}

  bool TryLock() {
    std::uint32_t expected = 0;
    return word_.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                         std::memory_order_relaxed);
  }

  void Lock() {
    if (TryLock()) return;
    LockSlow();
  }

  void Unlock() {
    if (word_.exchange(0, std::memory_order_release) == 2) FutexWake(&word_, 1);
  }

 private:
  void LockSlow() {
    // A few polls catch a holder that is just leaving; longer spinning only fights the holder
    // for the cache line (measured: no gain over going to sleep at once beyond a handful).
    constexpr int kSpins = 4;
    for (int spin = 0; spin < kSpins; ++spin) {
      std::uint32_t seen = word_.load(std::memory_order_relaxed);
      if (seen == 0 && TryLock()) return;
      if (seen == 2) break;
      CpuRelax();
    }
    while (word_.exchange(2, std::memory_order_acquire) != 0) FutexWait(&word_, 2, nullptr);
  }

  std::atomic<std::uint32_t> word_;
};

// Holds a FutexLock for the lifetime of the guard.
class FutexLockGuard {
 public:
  explicit FutexLockGuard(FutexLock& lock) : lock_(lock) { lock_.Lock(); }
  ~FutexLockGuard() { lock_.Unlock(); }
  FutexLockGuard(const FutexLockGuard&) = delete;
  FutexLockGuard& operator=(const FutexLockGuard&) = delete;

 private:
  FutexLock& lock_;
};

}  // namespace posix
}  // namespace platform
}  // namespace vesk
