// Tests of vesk::concurrent::Event through the module, on both legs.
#include "vesk/concurrent/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vesk::concurrent::Event;
using Clock = std::chrono::steady_clock;

// Windows may end a timed wait up to one timer tick (about 16 ms) early.
constexpr long long kTickMs = 20;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits (up to a generous bound) until `counter` reaches `value`; returns the value seen.
int AwaitCount(const std::atomic<int>& counter, int value) {
  Clock::time_point start = Clock::now();
  while (counter.load() < value && MillisecondsSince(start) < 10000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return counter.load();
}

static_assert(sizeof(Event) == sizeof(void*), "an Event is one pointer to its cell");

// ---------------------------------------------------------------------------------------------
// The state table, on one thread.

enum class Op { kSet, kReset, kPulse, kPasses, kBlocks };

struct StateCase {
  const char* name;
  bool use_default;  // default constructor (then initial/manual are ignored)
  bool initial;
  bool manual;
  std::vector<Op> ops;
};

class EventStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(EventStateTest, FollowsTheStateTable) {
  const StateCase& c = GetParam();
  Event* event = c.use_default ? new Event() : new Event(c.initial, c.manual);
  int step = 0;
  for (Op op : c.ops) {
    SCOPED_TRACE(step++);
    switch (op) {
      case Op::kSet:
        event->Set();
        break;
      case Op::kReset:
        event->Reset();
        break;
      case Op::kPulse:
        event->Pulse();
        break;
      case Op::kPasses:
        EXPECT_TRUE(event->TimedWait(0));
        break;
      case Op::kBlocks:
        EXPECT_FALSE(event->TimedWait(0));
        break;
    }
  }
  delete event;
}

using O = Op;
INSTANTIATE_TEST_SUITE_P(
    Cases, EventStateTest,
    testing::Values(
        StateCase{"DefaultIsManualAndNotSet",
                  true,
                  false,
                  false,
                  {O::kBlocks, O::kSet, O::kPasses, O::kPasses, O::kReset, O::kBlocks}},
        StateCase{"ManualSetUntilReset",
                  false,
                  false,
                  true,
                  {O::kBlocks, O::kSet, O::kPasses, O::kPasses, O::kPasses, O::kReset, O::kBlocks}},
        StateCase{"ManualCreatedSet", false, true, true, {O::kPasses, O::kPasses}},
        StateCase{"AutoCreatedSetPassesOnce", false, true, false, {O::kPasses, O::kBlocks}},
        StateCase{"AutoSetPassesOnce",
                  false,
                  false,
                  false,
                  {O::kBlocks, O::kSet, O::kPasses, O::kBlocks}},
        StateCase{
            "AutoTwoSetsAreOne", false, false, false, {O::kSet, O::kSet, O::kPasses, O::kBlocks}},
        StateCase{"AutoReset", false, true, false, {O::kReset, O::kBlocks}},
        StateCase{"ManualPulseWithoutWaiterWhenSet", false, true, true, {O::kPulse, O::kBlocks}},
        StateCase{"ManualPulseWithoutWaiter", false, false, true, {O::kPulse, O::kBlocks}},
        StateCase{"AutoPulseWithoutWaiterWhenSet",
                  false,
                  false,
                  false,
                  {O::kSet, O::kPulse, O::kBlocks, O::kSet, O::kPasses}},
        StateCase{"AutoFailedWaitsConsumeNothing",
                  false,
                  false,
                  false,
                  {O::kBlocks, O::kBlocks, O::kSet, O::kPasses, O::kBlocks}}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Timed waits.

TEST(EventTest, TimedWaitRunsOutAfterAboutThatLong) {
  Event event;
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(event.TimedWait(150));
  long long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 150 - kTickMs);
  EXPECT_LT(elapsed, 5000);
}

// TimedWait(0xFFFFFFFF) and Wait both block until the event is set, well past any short limit.
TEST(EventTest, UnlimitedWaitsBlockUntilSet) {
  for (bool timed : {false, true}) {
    SCOPED_TRACE(timed);
    Event event(false, false);
    std::atomic<int> done{0};
    std::atomic<bool> result{false};
    std::thread waiter([&] {
      if (timed) {
        result = event.TimedWait(0xFFFFFFFFu);
      } else {
        event.Wait();
        result = true;
      }
      done = 1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(done.load(), 0);
    event.Set();
    waiter.join();
    EXPECT_TRUE(result.load());
    EXPECT_FALSE(event.TimedWait(0));  // consumed by the waiter
  }
}

// What the setter wrote before Set is visible after the wait that Set released.
TEST(EventTest, SetHappensBeforeTheReleasedWait) {
  Event ready(false, false);
  Event consumed(false, false);
  int payload = 0;
  std::thread consumer([&] {
    for (int i = 1; i <= 200; ++i) {
      ready.Wait();
      EXPECT_EQ(payload, i);
      consumed.Set();
    }
  });
  for (int i = 1; i <= 200; ++i) {
    payload = i;
    ready.Set();
    consumed.Wait();
  }
  consumer.join();
}

// ---------------------------------------------------------------------------------------------
// Pulse and Set with several blocked waiters.

struct Waiters {
  std::atomic<int> started{0};
  std::atomic<int> released{0};
  std::vector<std::thread> threads;

  void Start(Event& event, int count) {
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([this, &event] {
        ++started;
        event.Wait();
        ++released;
      });
    }
    EXPECT_EQ(AwaitCount(started, count), count);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let them block
  }

  void Join() {
    for (std::thread& t : threads) t.join();
  }
};

TEST(EventTest, ManualPulseReleasesEveryBlockedWaiter) {
  Event event(false, true);
  Waiters waiters;
  waiters.Start(event, 4);
  EXPECT_EQ(waiters.released.load(), 0);
  event.Pulse();
  EXPECT_EQ(AwaitCount(waiters.released, 4), 4);
  waiters.Join();
  EXPECT_FALSE(event.TimedWait(0));
}

TEST(EventTest, AutoPulseReleasesOneBlockedWaiter) {
  Event event(false, false);
  Waiters waiters;
  waiters.Start(event, 3);
  event.Pulse();
  EXPECT_EQ(AwaitCount(waiters.released, 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(waiters.released.load(), 1);
  EXPECT_FALSE(event.TimedWait(0));
  // Each Set releases one of the others.
  event.Set();
  EXPECT_EQ(AwaitCount(waiters.released, 2), 2);
  event.Set();
  EXPECT_EQ(AwaitCount(waiters.released, 3), 3);
  waiters.Join();
  EXPECT_FALSE(event.TimedWait(0));
}

TEST(EventTest, ManualSetReleasesEveryWaiterAndStaysSet) {
  Event event;
  Waiters waiters;
  waiters.Start(event, 4);
  event.Set();
  EXPECT_EQ(AwaitCount(waiters.released, 4), 4);
  waiters.Join();
  EXPECT_TRUE(event.TimedWait(0));
}

// A pulse reaches only the threads waiting at that moment: a later TimedWait runs out.
TEST(EventTest, PulseIsNotRememberedForLaterWaiters) {
  for (bool manual : {true, false}) {
    SCOPED_TRACE(manual);
    Event event(false, manual);
    Waiters waiters;
    waiters.Start(event, 1);
    event.Pulse();
    EXPECT_EQ(AwaitCount(waiters.released, 1), 1);
    waiters.Join();
    EXPECT_FALSE(event.TimedWait(200));
  }
}

// Many threads on one object at once stay sound: each wait that passes consumed a Set or a
// Pulse, and at the end the waiters are all released.
TEST(EventTest, ConcurrentUseFromManyThreads) {
  Event event(false, false);
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        if (event.TimedWait(10)) ++passes;
      }
    });
  }
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < 500; ++k) {
        if ((k + i) % 3 == 0) {
          event.Pulse();
        } else if ((k + i) % 7 == 0) {
          event.Reset();
        } else {
          event.Set();
        }
      }
    });
  }
  for (int i = 4; i < 8; ++i) threads[static_cast<std::size_t>(i)].join();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  for (int i = 0; i < 4; ++i) threads[static_cast<std::size_t>(i)].join();
  EXPECT_LE(passes.load(), 4 * 500);
  EXPECT_GE(passes.load(), 1);
}

}  // namespace
