// CMyMutex, CMyMutexGuard, CMyCondEvent and CMySemaphore beyond the lock, pulse and semaphore
// contracts (tests/contract): copying, the guard's single level, and the condition's mutex
// handling and results.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>

#include "classic_test_util.h"
#include "vesk/classic/classic.h"

namespace {

using classic_test::Clock;
using classic_test::FreeForOtherThread;
using classic_test::MillisecondsSince;
using classic_test::WaitFor;

static_assert(!std::is_copy_constructible<CMyMutex>::value, "CMyMutex is not copyable");
static_assert(!std::is_copy_assignable<CMyMutex>::value, "CMyMutex is not assignable");
static_assert(!std::is_copy_constructible<CMyMutexGuard>::value, "guard is not copyable");
static_assert(!std::is_copy_assignable<CMyMutexGuard>::value, "guard is not assignable");
static_assert(!std::is_copy_constructible<CMyCondEvent>::value, "CMyCondEvent: no copy");
static_assert(!std::is_copy_assignable<CMyCondEvent>::value, "CMyCondEvent: no assignment");
static_assert(!std::is_copy_constructible<CMySemaphore>::value, "CMySemaphore: no copy");
static_assert(!std::is_copy_assignable<CMySemaphore>::value, "CMySemaphore: no assignment");

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- CMyMutexGuard --------------------------------------------------------------------------

// A guard built with `lock_now`, then driven through `ops` ('L' = Lock, 'U' = Unlock).
struct GuardCase {
  const char* name;
  const char* ops;
  bool lock_now;
  bool free_after_ops;  // whether another thread can take the mutex before the guard dies
};

// clang-format off
const GuardCase kGuardCases[] = {
    {"NotLockedHoldsNothing",  "",    false, true},
    {"LockedAtOnce",           "",    true,  false},
    {"LockTwiceUnlockOnce",    "LLU", false, true},
    {"LockedAtOnceThenLock",   "L",   true,  false},
    {"LockedAtOnceLockUnlock", "LU",  true,  true},
    {"UnlockThenDestructor",   "U",   true,  true},
    {"UnlockWithoutLock",      "U",   false, true},
    {"UnlockTwice",            "UU",  true,  true},
    {"LockAfterUnlock",        "UL",  true,  false},
    {"LockUnlockLock",         "LUL", false, false},
};
// clang-format on

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class GuardTest : public ::testing::TestWithParam<GuardCase> {
 protected:
  static void Drive(CMyMutexGuard& guard, const char* ops) {
    for (const char* op = ops; *op != '\0'; ++op) {
      if (*op == 'L') {
        guard.Lock();
      }
      if (*op == 'U') {
        guard.Unlock();
      }
    }
  }
};

TEST_P(GuardTest, HoldsAtMostOneLevel) {
  const GuardCase& c = GetParam();
  CMyMutex mutex;
  {
    CMyMutexGuard guard(&mutex, c.lock_now);
    Drive(guard, c.ops);
    EXPECT_EQ(FreeForOtherThread(mutex), c.free_after_ops);
  }
  EXPECT_TRUE(FreeForOtherThread(mutex));
}

// With one level of the thread's own beneath the guard, a guard that released more often than
// it entered would free the mutex early.
TEST_P(GuardTest, ReleasesExactlyWhatItEntered) {
  const GuardCase& c = GetParam();
  CMyMutex mutex;
  mutex.acquire();
  {
    CMyMutexGuard guard(&mutex, c.lock_now);
    Drive(guard, c.ops);
  }
  EXPECT_FALSE(FreeForOtherThread(mutex));
  mutex.release();
  EXPECT_TRUE(FreeForOtherThread(mutex));
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) {
                           return std::string(info.param.name);
                         });

// A guard that holds nothing never reaches its mutex, so it may even have none.
TEST(CMyMutexGuard, NotHoldingNeverTouchesTheMutex) {
  CMyMutexGuard guard(nullptr, false);
  guard.Unlock();
  guard.Unlock();
}

TEST(CMyMutexGuard, NestsInsideTheThreadsOwnHold) {
  CMyMutex mutex;
  mutex.acquire();
  CMyMutexGuard guard(&mutex, true);  // same thread: must not block
  EXPECT_FALSE(FreeForOtherThread(mutex));
  guard.Unlock();
  EXPECT_FALSE(FreeForOtherThread(mutex));
  guard.Lock();
  mutex.release();
  EXPECT_FALSE(FreeForOtherThread(mutex));
  guard.Unlock();
  EXPECT_TRUE(FreeForOtherThread(mutex));
}

// ---- CMyCondEvent ---------------------------------------------------------------------------

class TimedOutWait : public ::testing::TestWithParam<int> {};

TEST_P(TimedOutWait, ReturnsOneWithTheMutexHeld) {
  const int timeout_ms = GetParam();
  CMyMutex mutex;
  CMyCondEvent cond;
  EXPECT_EQ(cond.signal(), 0);  // nobody waits: the signal is lost
  mutex.acquire();
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(cond.wait(mutex, timeout_ms), 1);
  const long long elapsed = MillisecondsSince(start);
  EXPECT_FALSE(FreeForOtherThread(mutex));
  mutex.release();
  EXPECT_TRUE(FreeForOtherThread(mutex));
  EXPECT_GE(elapsed, timeout_ms - 20);  // Windows may end a timed wait one tick early
  EXPECT_LT(elapsed, timeout_ms + 5000);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, TimedOutWait, ::testing::Values(0, 100));

// How a waiter waits: the untimed wait, or the timed one with this time-out.
struct WaitCase {
  const char* name;
  bool timed;
  int timeout_ms;
};

const WaitCase kWaitCases[] = {
    {"Untimed", false, 0},
    {"MinusOneIsNoLimit", true, -1},
    {"SignalledBeforeTimeout", true, 60000},
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class SignalledWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(SignalledWait, BlocksUntilSignalledThenReturnsZero) {
  const WaitCase& c = GetParam();
  CMyMutex mutex;
  CMyCondEvent cond;
  std::atomic<bool> waiting{false};
  std::atomic<bool> done{false};
  int result = -1;
  bool held_after = false;
  std::thread waiter([&] {
    mutex.acquire();
    waiting = true;
    result = c.timed ? cond.wait(mutex, c.timeout_ms) : cond.wait(mutex);
    held_after = !FreeForOtherThread(mutex);
    mutex.release();
    done = true;
  });
  ASSERT_TRUE(WaitFor(waiting));
  Pause(300);
  EXPECT_FALSE(done.load()) << "the wait returned without a signal";
  // A signal that comes before the waiter sleeps may be lost: repeat until it is through.
  const Clock::time_point start = Clock::now();
  while (!done.load() && MillisecondsSince(start) < 20000) {
    EXPECT_EQ(cond.signal(), 0);
    Pause(5);
  }
  waiter.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(held_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalledWait, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
