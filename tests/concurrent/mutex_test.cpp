// Mutex: re-entrancy and TryLock seen from another thread.
#include "vesk/concurrent/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using vesk::concurrent::Mutex;

// TryLock from a second thread: true when the lock was free (it is released again at once).
bool OtherThreadCanLock(Mutex& m) {
  bool taken = false;
  std::thread other([&] {
    taken = m.TryLock();
    if (taken) m.Unlock();
  });
  other.join();
  return taken;
}

// Each row locks `depth` levels with Lock or TryLock and then unlocks one level at a time; the
// lock must stay held for another thread until the last Unlock.
struct DepthCase {
  const char* label;
  int lock_levels;
  int trylock_levels;
};

class MutexDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(MutexDepth, HeldUntilLastUnlock) {
  const DepthCase c = GetParam();
  Mutex m;
  for (int i = 0; i < c.lock_levels; ++i) m.Lock();
  for (int i = 0; i < c.trylock_levels; ++i) ASSERT_TRUE(m.TryLock()) << "holder's TryLock";
  const int depth = c.lock_levels + c.trylock_levels;
  for (int left = depth; left > 0; --left) {
    EXPECT_FALSE(OtherThreadCanLock(m)) << left << " levels left";
    m.Unlock();
  }
  EXPECT_TRUE(OtherThreadCanLock(m));
}

const DepthCase kDepthCases[] = {
    {"Lock1", 1, 0}, {"Lock2", 2, 0}, {"TryLock1", 0, 1}, {"LockThenTryLock", 1, 1}, {"Deep", 5, 3},
};

INSTANTIATE_TEST_SUITE_P(Mutex, MutexDepth, ::testing::ValuesIn(kDepthCases),
                         [](const ::testing::TestParamInfo<DepthCase>& i) {
                           return std::string(i.param.label);
                         });

TEST(Mutex, TryLockWhileOtherThreadHoldsReturnsFalseAtOnce) {
  Mutex m;
  std::atomic<bool> held{false}, done{false};
  std::thread holder([&] {
    m.Lock();
    held = true;
    while (!done) std::this_thread::yield();
    m.Unlock();
  });
  while (!held) std::this_thread::yield();
  EXPECT_FALSE(m.TryLock());
  EXPECT_FALSE(m.TryLock());
  done = true;
  holder.join();
  ASSERT_TRUE(m.TryLock());
  m.Unlock();
}

TEST(Mutex, BlockedLockContinuesAfterLastLevelReleased) {
  Mutex m;
  m.Lock();
  m.Lock();
  std::atomic<int> stage{0};
  std::thread waiter([&] {
    stage = 1;
    m.Lock();
    stage = 2;
    m.Unlock();
  });
  while (stage == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stage.load(), 1);
  m.Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stage.load(), 1) << "one level is still held";
  m.Unlock();
  waiter.join();
  EXPECT_EQ(stage.load(), 2);
}

TEST(Mutex, SerialisesManyThreads) {
  Mutex m;
  long counter = 0;  // guarded by m, updated with a read-modify-write that races without it
  constexpr int kThreads = 8, kRounds = 20000;
  std::thread workers[kThreads];
  for (auto& w : workers) {
    w = std::thread([&] {
      for (int i = 0; i < kRounds; ++i) {
        if (i % 2 == 0) {
          m.Lock();
        } else {
          while (!m.TryLock()) std::this_thread::yield();
        }
        m.Lock();  // nested level
        long v = counter;
        counter = v + 1;
        m.Unlock();
        m.Unlock();
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
}

}  // namespace
