// The counting semaphore contract, written once and run against every semaphore of the library.
//
// A post raises the count by one up to the maximum, where it changes nothing; a wait blocks
// while the count is 0 and then lowers it by one; each post lets exactly one blocked waiter
// through; units are neither lost nor made up under contention; and what a thread wrote
// before a post is seen by the thread whose wait took that unit.
//
// A semaphore type S is default-constructible with the count 0 and offers:
//   void Post();                raises the count by one (nothing at the maximum)
//   void Wait();                blocks while the count is 0, then lowers it by one
//   long Count();               reads the count, for a test with no other thread using it
//   static long kMaximum;       the maximum count
//   static const char* kName;   the name the instantiation carries
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "contract/contract_support.h"

namespace contract {

// Threads that each make `waits` waits and count those that returned. A test that failed
// half-way posts for every wait still blocked, so the threads always end.
template <typename S>
class SemaphoreWaiters {
 public:
  SemaphoreWaiters(S& semaphore, int threads, int waits) : semaphore_(semaphore) {
    total_ = threads * waits;
    for (int t = 0; t < threads; ++t) {
      threads_.emplace_back([this, waits] {
        ++started_;
        for (int i = 0; i < waits; ++i) {
          semaphore_.Wait();
          ++passed_;
        }
      });
    }
  }
  ~SemaphoreWaiters() {
    while (passed_.load() < total_) {
      semaphore_.Post();
      Pause(1);
    }
    for (std::thread& thread : threads_) thread.join();
  }

  void AwaitBlocked() {
    EXPECT_EQ(AwaitCount(started_, static_cast<int>(threads_.size())),
              static_cast<int>(threads_.size()));
    Settle();
  }
  int passed() const { return passed_.load(); }
  const std::atomic<int>& passed_counter() const { return passed_; }

 private:
  S& semaphore_;
  int total_ = 0;
  std::atomic<int> started_{0}, passed_{0};
  std::vector<std::thread> threads_;
};

template <typename S>
class SemaphoreContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(SemaphoreContract);

TYPED_TEST_P(SemaphoreContract, CountsPostsAndBlocksAtZero) {
  TypeParam semaphore;
  EXPECT_EQ(semaphore.Count(), 0);
  for (int i = 0; i < 3; ++i) semaphore.Post();
  EXPECT_EQ(semaphore.Count(), 3);
  SemaphoreWaiters<TypeParam> waiter(semaphore, 1, 4);
  EXPECT_EQ(AwaitCount(waiter.passed_counter(), 3), 3);
  Pause(300);
  EXPECT_EQ(waiter.passed(), 3) << "a wait passed at count 0";
  semaphore.Post();
  EXPECT_EQ(AwaitCount(waiter.passed_counter(), 4), 4);
  EXPECT_EQ(semaphore.Count(), 0);
}

TYPED_TEST_P(SemaphoreContract, PostAtTheMaximumChangesNothing) {
  TypeParam semaphore;
  for (long i = 0; i < TypeParam::kMaximum + 1; ++i) semaphore.Post();
  EXPECT_EQ(semaphore.Count(), TypeParam::kMaximum)
      << "the post past the maximum was counted, or one was lost";
  semaphore.Wait();  // passes at once
  EXPECT_EQ(semaphore.Count(), TypeParam::kMaximum - 1);
  semaphore.Post();
  semaphore.Post();
  EXPECT_EQ(semaphore.Count(), TypeParam::kMaximum);
}

// Four threads blocked in Wait; three posts let exactly three through, a fourth the last one.
TYPED_TEST_P(SemaphoreContract, EachPostReleasesOneBlockedWaiter) {
  TypeParam semaphore;
  SemaphoreWaiters<TypeParam> waiters(semaphore, 4, 1);
  waiters.AwaitBlocked();
  EXPECT_EQ(waiters.passed(), 0);
  for (int i = 0; i < 3; ++i) semaphore.Post();
  EXPECT_EQ(AwaitCount(waiters.passed_counter(), 3), 3);
  Pause(300);
  EXPECT_EQ(waiters.passed(), 3) << "three posts released more than three waits";
  semaphore.Post();
  EXPECT_EQ(AwaitCount(waiters.passed_counter(), 4), 4);
  EXPECT_EQ(semaphore.Count(), 0);
}

// One producer writes item i and then posts; the consumer's i-th wait can only have taken a
// unit posted after item i was written, and nothing else orders the two threads.
TYPED_TEST_P(SemaphoreContract, PostHappensBeforeTheWaitThatTakesItsUnit) {
  TypeParam semaphore;
  constexpr int kItems = 2000;
  std::vector<long> items(kItems, 0);
  int stale = 0;  // the consumer's own
  std::thread consumer([&] {
    for (int i = 0; i < kItems; ++i) {
      semaphore.Wait();
      if (items[static_cast<std::size_t>(i)] != 7L * i + 1) ++stale;
    }
  });
  for (int i = 0; i < kItems; ++i) {
    items[static_cast<std::size_t>(i)] = 7L * i + 1;
    semaphore.Post();
  }
  consumer.join();
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(semaphore.Count(), 0);
}

// Producers and consumers at once: every unit posted is taken exactly once, so all consumers
// finish and the count ends at 0 (a lost unit leaves a consumer blocked, a made-up one leaves
// the count above 0).
TYPED_TEST_P(SemaphoreContract, NoUnitIsLostOrMadeUpUnderContention) {
  TypeParam semaphore;
  constexpr int kThreads = 4, kUnits = 250;
  static_assert(kThreads * kUnits <= 2000, "stays below the smallest maximum");
  SemaphoreWaiters<TypeParam> consumers(semaphore, kThreads, kUnits);
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&] {
      for (int i = 0; i < kUnits; ++i) {
        semaphore.Post();
        if (i % 16 == 0) std::this_thread::yield();
      }
    });
  }
  for (std::thread& producer : producers) producer.join();
  EXPECT_EQ(AwaitCount(consumers.passed_counter(), kThreads * kUnits, 30000), kThreads * kUnits);
  EXPECT_EQ(semaphore.Count(), 0);
}

REGISTER_TYPED_TEST_SUITE_P(SemaphoreContract, CountsPostsAndBlocksAtZero,
                            PostAtTheMaximumChangesNothing, EachPostReleasesOneBlockedWaiter,
                            PostHappensBeforeTheWaitThatTakesItsUnit,
                            NoUnitIsLostOrMadeUpUnderContention);

}  // namespace contract
