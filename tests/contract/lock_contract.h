// The re-entrant lock contract, written once and run against every lock of the library.
//
// LockContract: the thread that holds the lock may take it again and holds it until it has
// given up every level; a thread blocked in Lock goes on once the last level is gone, and not
// before; under contention the lock excludes, and what a holder wrote before its last Unlock is
// seen whole by the next holder.
//
// TryLockContract, for locks that offer TryLock: the holder's TryLock succeeds and adds a level
// of its own; another thread's TryLock fails at once and changes nothing.
//
// A lock type L is default-constructible and offers:
//   void Lock();               blocks until the calling thread holds the lock, adds a level
//   void Unlock();             gives up one level of the calling thread's hold
//   bool TakeAndGiveBack();    never blocks: when nobody else holds the lock, takes it and gives
//                              it back at once and answers true; false otherwise
//   bool TryLock();            (TryLockContract only) the lock's own non-blocking attempt
//   static const char* kName;  the name the instantiation carries
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "contract/contract_support.h"

namespace contract {

// True when a thread other than the caller could take the lock at this moment.
template <typename L>
bool FreeForAnotherThread(L& lock) {
  bool taken = false;
  std::thread probe([&] { taken = lock.TakeAndGiveBack(); });
  probe.join();
  return taken;
}

template <typename L>
class LockContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(LockContract);

TYPED_TEST_P(LockContract, HeldUntilTheLastUnlock) {
  for (int depth : {1, 2, 5}) {
    SCOPED_TRACE(depth);
    TypeParam lock;
    EXPECT_TRUE(FreeForAnotherThread(lock)) << "a new lock is held";
    for (int i = 0; i < depth; ++i) lock.Lock();
    for (int left = depth; left > 0; --left) {
      EXPECT_FALSE(FreeForAnotherThread(lock)) << left << " levels left";
      lock.Unlock();
    }
    EXPECT_TRUE(FreeForAnotherThread(lock));
  }
}

TYPED_TEST_P(LockContract, BlockedLockGoesOnOnlyAfterTheLastLevel) {
  TypeParam lock;
  lock.Lock();
  lock.Lock();
  std::atomic<int> stage{0};
  std::thread waiter([&] {
    stage = 1;
    lock.Lock();
    stage = 2;
    lock.Unlock();
  });
  while (stage.load() == 0) std::this_thread::yield();
  Pause(100);
  EXPECT_EQ(stage.load(), 1) << "Lock passed while another thread held two levels";
  lock.Unlock();
  Pause(100);
  EXPECT_EQ(stage.load(), 1) << "Lock passed while one level was still held";
  lock.Unlock();
  waiter.join();
  EXPECT_EQ(stage.load(), 2);
  EXPECT_TRUE(FreeForAnotherThread(lock));
}

// Threads take the lock two levels deep and update a record that only the lock protects; a
// second thread inside at the same time would see the record half-written or lose an update.
// Now and then a holder stays inside for a while, so that waiters go to sleep while others still
// arrive and take the lock between them; a lost wake-up would hang the test.
TYPED_TEST_P(LockContract, ExcludesUnderContention) {
  TypeParam lock;
  struct Record {
    long count = 0;
    long mirror = 0;
    long torn = 0;
  } record;
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        lock.Lock();
        lock.Lock();
        if (record.mirror != record.count) ++record.torn;
        const long next = record.count + 1;
        record.count = next;
        record.mirror = next;
        if (i % 256 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        lock.Unlock();
        lock.Unlock();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(record.count, long{kThreads} * kRounds);
  EXPECT_EQ(record.torn, 0);
  EXPECT_TRUE(FreeForAnotherThread(lock));
}

// Two threads take turns through the lock alone: on its turn a thread checks the block the
// other one wrote, writes the next one and passes the turn. Only the lock orders the plain
// writes of one holder before the reads of the next.
TYPED_TEST_P(LockContract, WritesBeforeUnlockAreSeenByTheNextHolder) {
  TypeParam lock;
  constexpr int kRounds = 2000, kWords = 16;
  int turn = 0;
  long words[kWords] = {};
  int stale[2] = {0, 0};  // each written by its own thread only
  auto play = [&](int me) {
    for (int round = 0; round < kRounds;) {
      lock.Lock();
      if (turn == me) {
        const long seen = 2L * round + me;  // the other thread's last value, 0 at the start
        for (long word : words) {
          if (word != seen) ++stale[me];
        }
        for (long& word : words) word = seen + 1;
        turn = 1 - me;
        ++round;
      }
      lock.Unlock();
      std::this_thread::yield();
    }
  };
  std::thread second(play, 1);
  play(0);
  second.join();
  EXPECT_EQ(stale[0], 0);
  EXPECT_EQ(stale[1], 0);
  EXPECT_EQ(words[kWords - 1], 2L * kRounds);
}

REGISTER_TYPED_TEST_SUITE_P(LockContract, HeldUntilTheLastUnlock,
                            BlockedLockGoesOnOnlyAfterTheLastLevel, ExcludesUnderContention,
                            WritesBeforeUnlockAreSeenByTheNextHolder);

template <typename L>
class TryLockContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(TryLockContract);

// Each row takes `locks` levels with Lock and then `trylocks` with TryLock; every level needs
// its own Unlock.
TYPED_TEST_P(TryLockContract, HolderTryLockAddsALevel) {
  struct Levels {
    int locks;
    int trylocks;
  };
  for (Levels c : {Levels{0, 1}, Levels{1, 1}, Levels{5, 3}}) {
    SCOPED_TRACE(::testing::Message() << c.locks << " Lock, " << c.trylocks << " TryLock");
    TypeParam lock;
    for (int i = 0; i < c.locks; ++i) lock.Lock();
    for (int i = 0; i < c.trylocks; ++i) ASSERT_TRUE(lock.TryLock()) << "the holder's TryLock";
    for (int left = c.locks + c.trylocks; left > 0; --left) {
      EXPECT_FALSE(FreeForAnotherThread(lock)) << left << " levels left";
      lock.Unlock();
    }
    EXPECT_TRUE(FreeForAnotherThread(lock));
  }
}

// A holder on another thread keeps two levels until told to go. A TryLock that blocked instead
// of failing would return only once the holder gives up after its 10 s bound; one that added a
// level somewhere would keep the lock from being free afterwards.
TYPED_TEST_P(TryLockContract, FailsAtOnceWhileAnotherThreadHoldsIt) {
  TypeParam lock;
  std::atomic<bool> held{false}, go{false};
  std::thread holder([&] {
    lock.Lock();
    lock.Lock();
    held = true;
    const Clock::time_point start = Clock::now();
    while (!go.load() && MillisecondsSince(start) < 10000) Pause(1);
    lock.Unlock();
    lock.Unlock();
  });
  while (!held.load()) std::this_thread::yield();
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(lock.TryLock());
  EXPECT_FALSE(lock.TryLock());
  EXPECT_LT(MillisecondsSince(start), 5000) << "TryLock waited for the holder";
  go = true;
  holder.join();
  ASSERT_TRUE(lock.TryLock());
  EXPECT_FALSE(FreeForAnotherThread(lock));
  lock.Unlock();
  EXPECT_TRUE(FreeForAnotherThread(lock));
}

// Lock and a TryLock retried until it succeeds, mixed on many threads, with a nested level.
TYPED_TEST_P(TryLockContract, SerialisesWithLockUnderContention) {
  TypeParam lock;
  long counter = 0;  // guarded by the lock, updated with a read-modify-write that races without
  constexpr int kThreads = 8, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        if (i % 2 == 0) {
          lock.Lock();
        } else {
          while (!lock.TryLock()) std::this_thread::yield();
        }
        lock.Lock();
        const long value = counter;
        counter = value + 1;
        lock.Unlock();
        lock.Unlock();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
  EXPECT_TRUE(FreeForAnotherThread(lock));
}

REGISTER_TYPED_TEST_SUITE_P(TryLockContract, HolderTryLockAddsALevel,
                            FailsAtOnceWhileAnotherThreadHoldsIt,
                            SerialisesWithLockUnderContention);

}  // namespace contract
