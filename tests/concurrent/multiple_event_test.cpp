// MultipleEvent: flag indexes, the event/flag invariant and waits.
#include "vesk/concurrent/multiple_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using vesk::concurrent::MultipleEvent;

// Which of the 32 flags are set, as a word (bit i = IsSet(i)).
unsigned FlagWord(MultipleEvent& e) {
  unsigned word = 0;
  for (int i = 0; i < 32; ++i) {
    if (e.IsSet(i)) word |= 1u << i;
  }
  return word;
}

TEST(MultipleEvent, StartsWithNoFlagSet) {
  MultipleEvent e;
  EXPECT_EQ(FlagWord(e), 0u);
  EXPECT_FALSE(e.TimedWait(0));
}

// Set one index on a fresh object: the flags seen afterwards and whether a wait passes.
struct IndexCase {
  const char* label;
  int index;
  unsigned word_after_set;
};

class MultipleEventIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(MultipleEventIndex, SetResetAndIsSet) {
  const IndexCase c = GetParam();
  MultipleEvent e;
  e.Set(c.index);
  EXPECT_EQ(FlagWord(e), c.word_after_set);
  EXPECT_EQ(e.IsSet(c.index), c.word_after_set != 0);
  EXPECT_EQ(e.TimedWait(0), c.word_after_set != 0);
  e.Reset(c.index);
  EXPECT_EQ(FlagWord(e), 0u);
  EXPECT_FALSE(e.TimedWait(0));
}

TEST_P(MultipleEventIndex, ResetLeavesOtherFlags) {
  const IndexCase c = GetParam();
  MultipleEvent e;
  for (int i = 0; i < 32; ++i) e.Set(i);
  // IsSet of an index that names no flag is false even with every flag set.
  EXPECT_EQ(e.IsSet(c.index), c.word_after_set != 0);
  e.Reset(c.index);
  EXPECT_EQ(FlagWord(e), 0xFFFFFFFFu & ~c.word_after_set);
  EXPECT_TRUE(e.TimedWait(0));
}

const IndexCase kIndexCases[] = {
    {"Bottom", 0, 1u},
    {"Middle", 13, 1u << 13},
    {"Top", 31, 0x80000000u},
    {"MinusOne", -1, 0u},
    {"ThirtyTwo", 32, 0u},
    {"Large", 1000, 0u},
    {"IntMin", -2147483647 - 1, 0u},
};

INSTANTIATE_TEST_SUITE_P(MultipleEvent, MultipleEventIndex, ::testing::ValuesIn(kIndexCases),
                         [](const ::testing::TestParamInfo<IndexCase>& i) {
                           return std::string(i.param.label);
                         });

TEST(MultipleEvent, EventFollowsTheLastFlag) {
  MultipleEvent e;
  e.Set(3);
  e.Set(5);
  e.Reset(3);
  EXPECT_TRUE(e.TimedWait(0));
  EXPECT_TRUE(e.IsSet(5));
  e.Reset(7);  // not set: the event stays set while flag 5 is
  EXPECT_TRUE(e.TimedWait(0));
  e.Set(5);  // setting a set flag again changes nothing
  EXPECT_EQ(FlagWord(e), 1u << 5);
  e.Reset(5);
  EXPECT_FALSE(e.TimedWait(0));
  EXPECT_EQ(FlagWord(e), 0u);
}

TEST(MultipleEvent, ResetAllClearsEveryFlagAndTheEvent) {
  MultipleEvent e;
  e.Set(0);
  e.Set(17);
  e.Set(31);
  e.ResetAll();
  EXPECT_EQ(FlagWord(e), 0u);
  EXPECT_FALSE(e.TimedWait(0));
  e.ResetAll();  // on an empty object too
  EXPECT_FALSE(e.TimedWait(0));
  e.Set(2);
  EXPECT_TRUE(e.TimedWait(0));
}

TEST(MultipleEvent, TimedWaitRunsOut) {
  MultipleEvent e;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(e.TimedWait(100));
  // Windows ends timed waits up to one timer tick (~16 ms) early.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
}

TEST(MultipleEvent, BlockedWaitIsReleasedBySet) {
  MultipleEvent e;
  std::atomic<int> stage{0};
  std::thread waiter([&] {
    stage = 1;
    e.Wait();
    stage = 2;
    e.Wait();  // nothing consumed: returns at once while the flag is set
    stage = 3;
  });
  while (stage == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stage.load(), 1);
  e.Set(9);
  waiter.join();
  EXPECT_EQ(stage.load(), 3);
  EXPECT_TRUE(e.IsSet(9));
}

TEST(MultipleEvent, TimedWaitIsReleasedBySetFromAnotherThread) {
  MultipleEvent e;
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    e.Set(30);
  });
  EXPECT_TRUE(e.TimedWait(10000));
  setter.join();
  EXPECT_TRUE(e.IsSet(30));
}

// Two threads hand a token back and forth through two objects, blocking in Wait or TimedWait
// every round: a wake-up lost between a waiter's check and its sleep shows as a timeout.
TEST(MultipleEvent, PingPongLosesNoWakeUp) {
  MultipleEvent to_b, to_a;
  constexpr int kRounds = 3000;
  std::atomic<int> timeouts{0};
  std::thread b([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (i % 2 == 0) {
        to_b.Wait();
      } else if (!to_b.TimedWait(10000)) {
        timeouts.fetch_add(1);
      }
      to_b.Reset(i % 32);
      to_a.Set(31 - i % 32);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    to_b.Set(i % 32);
    if (!to_a.TimedWait(10000)) timeouts.fetch_add(1);
    if (!to_a.IsSet(31 - i % 32)) timeouts.fetch_add(1);
    to_a.ResetAll();
  }
  b.join();
  EXPECT_EQ(timeouts.load(), 0);
  EXPECT_FALSE(to_a.TimedWait(0));
  EXPECT_FALSE(to_b.TimedWait(0));
}

// Many threads set and clear their own flags at once. Whenever a thread has just set its flag
// the event must let a wait through, and at the end the event must agree with the flags.
TEST(MultipleEvent, InvariantHoldsUnderConcurrentSetAndReset) {
  MultipleEvent e;
  constexpr int kThreads = 16, kRounds = 2000;
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      // Threads 0..7 own a flag each; 8..15 share flags 8..11 in pairs.
      const int flag = t < 8 ? t : 8 + (t - 8) / 2;
      const bool owner = t < 8;
      for (int i = 0; i < kRounds; ++i) {
        e.Set(flag);
        if (owner && !e.TimedWait(0)) failures.fetch_add(1);
        if (owner && !e.IsSet(flag)) failures.fetch_add(1);
        if (i % 3 == 0) e.Set(flag);
        e.Reset(flag);
        if (owner && e.IsSet(flag)) failures.fetch_add(1);
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(FlagWord(e), 0u);
  EXPECT_FALSE(e.TimedWait(0));

  // Leave some flags set from several threads: the event must stay set.
  workers.clear();
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        e.Set(t);
        e.Reset(t);
      }
      if (t % 4 == 0) e.Set(t);
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(FlagWord(e), 0x1111u);
  EXPECT_TRUE(e.TimedWait(0));
}

}  // namespace
