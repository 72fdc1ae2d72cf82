// The event contracts, written once and run against every event of the library.
//
// EventContract, for manual- and auto-reset events: the state table (Set, Reset, Pulse with
// nobody waiting, tests with timeout 0), timed waits that run out after about their time, waits
// without limit, and the ordering the events promise: everything a thread did before Set
// happens before the return of the wait that the Set released.
// ManualResetEventContract: Set and Pulse release every blocked waiter, few or many; after Set
// the event stays set, after Pulse it is not set.
// AutoResetEventContract: one Set releases exactly one of many waiters, or stays set until one
// wait consumes it; concurrent Set, Pulse, Reset and waits stay sound.
// PulseContract, for everything that pulses (the classic condition too): a pulse releases the
// waiters present at that moment (manual-reset: all, auto-reset: exactly one), orders what the
// pulsing thread did before it, and is not remembered for a later waiter.
//
// An event type E offers:
//   explicit E(bool initial = false);  created set when `initial` is true
//   void Set(); void Reset();          (all but PulseContract)
//   void Pulse();
//   void Wait();                       blocks until set
//   bool TimedWait(vesk::ULong ms);    true when the event was set within `ms` (0xFFFFFFFF: no
//                                      limit); false when the time ran out
//   static bool kManual;               manual-reset (true) or auto-reset (false)
//   static const char* kName;          the name the instantiation carries
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "contract/contract_support.h"
#include "vesk/config.h"

namespace contract {

// The timeout that asks a TimedWait to wait without limit.
constexpr vesk::ULong kNoLimit = 0xFFFFFFFFu;

// Threads that each announce themselves and then wait once on `event`: with Wait when `timeout`
// is kUseWait, else with TimedWait(timeout). A waiter that passes records the stamp it sees
// then, which only the call that released it orders after the releasing thread's write.
template <typename E>
class Waiters {
 public:
  static constexpr vesk::ULong kUseWait = 0xFFFFFFFEu;

  Waiters(E& event, int count, vesk::ULong timeout, const int& stamp)
      : event_(event), seen_(static_cast<std::size_t>(count), -1) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, i, timeout, &stamp] {
        ++started_;
        bool passed = true;
        if (timeout == kUseWait) {
          event_.Wait();
        } else {
          passed = event_.TimedWait(timeout);
        }
        if (passed) {
          seen_[static_cast<std::size_t>(i)] = stamp;
          ++passed_;
        } else {
          ++timed_out_;
        }
      });
    }
  }

  // A test that failed half-way leaves waiters blocked: pulses them free, one by one if need be.
  ~Waiters() {
    if (threads_.empty()) return;
    while (passed_.load() + timed_out_.load() < static_cast<int>(threads_.size())) {
      event_.Pulse();
      Pause(5);
    }
    Join();
  }

  // Waits until every waiter has announced itself and then gives them time to block.
  void AwaitBlocked() {
    EXPECT_EQ(AwaitCount(started_, static_cast<int>(threads_.size())),
              static_cast<int>(threads_.size()));
    Settle();
  }

  void Join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  int passed() const { return passed_.load(); }
  int timed_out() const { return timed_out_.load(); }
  const std::atomic<int>& passed_counter() const { return passed_; }

  // How many passed waiters saw a stamp other than `stamp` (call after Join).
  int StaleStamps(int stamp) const {
    int stale = 0;
    for (int seen : seen_) {
      if (seen != -1 && seen != stamp) ++stale;
    }
    return stale;
  }

 private:
  E& event_;
  std::vector<int> seen_;
  std::atomic<int> started_{0}, passed_{0}, timed_out_{0};
  std::vector<std::thread> threads_;
};

// A row runs `ops` on one thread: S Set, R Reset, P Pulse (nobody waits), + a TimedWait(0)
// that passes, - one that runs out.
struct EventStateCase {
  const char* name;
  bool manual;
  bool initial;
  const char* ops;
};

// clang-format off
inline constexpr EventStateCase kEventStateCases[] = {
    {"ManualStartsNotSet",             true,  false, "--"},
    {"ManualStartsSet",                true,  true,  "++"},
    {"ManualSetStaysUntilReset",       true,  false, "-S+++R-"},
    {"ManualSetsDoNotAddUp",           true,  false, "SS+R-"},
    {"ManualResetWhenNotSet",          true,  false, "R-S+"},
    {"ManualPulseWithoutWaiterResets", true,  true,  "P-P-"},
    {"ManualPulseWhenNotSet",          true,  false, "P-S+"},
    {"AutoStartsSet",                  false, true,  "+-"},
    {"AutoStartsNotSet",               false, false, "--"},
    {"AutoSetPassesOnce",              false, false, "-S+-"},
    {"AutoSetsDoNotAddUp",             false, false, "SS+-"},
    {"AutoResetClears",                false, false, "SR-"},
    {"AutoResetWhenCreatedSet",        false, true,  "R-"},
    {"AutoPulseWithoutWaiterResets",   false, true,  "P-SP-S+"},
    {"AutoFailedWaitsConsumeNothing",  false, false, "--S+-"},
    {"AutoSetAfterConsume",            false, false, "S+S+-"},
};
// clang-format on

template <typename E>
class EventContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(EventContract);

TYPED_TEST_P(EventContract, FollowsTheStateTable) {
  for (const EventStateCase& c : kEventStateCases) {
    if (c.manual != TypeParam::kManual) continue;
    SCOPED_TRACE(c.name);
    TypeParam event(c.initial);
    for (const char* op = c.ops; *op != '\0'; ++op) {
      SCOPED_TRACE(::testing::Message() << "step " << (op - c.ops) << " '" << *op << "'");
      switch (*op) {
        case 'S':
          event.Set();
          break;
        case 'R':
          event.Reset();
          break;
        case 'P':
          event.Pulse();
          break;
        case '+':
          EXPECT_TRUE(event.TimedWait(0));
          break;
        case '-':
          EXPECT_FALSE(event.TimedWait(0));
          break;
      }
    }
  }
}

TYPED_TEST_P(EventContract, TimedWaitRunsOutAfterAboutThatLong) {
  TypeParam event;
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(event.TimedWait(150));
  const long long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 150 - kTickMs);
  EXPECT_LT(elapsed, 5000);
}

TYPED_TEST_P(EventContract, ZeroTimeoutOnlyTests) {
  TypeParam event;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(event.TimedWait(0));
  EXPECT_LT(MillisecondsSince(start), 1000) << "a wait with timeout 0 slept";
  event.Set();
  EXPECT_TRUE(event.TimedWait(0));
}

// Wait and TimedWait without limit both block until the event is set, well past any short
// limit; the wait consumes an auto-reset event's set state and leaves a manual-reset one set.
TYPED_TEST_P(EventContract, UnlimitedWaitsBlockUntilSet) {
  for (bool timed : {false, true}) {
    SCOPED_TRACE(timed ? "TimedWait(0xFFFFFFFF)" : "Wait");
    TypeParam event;
    std::atomic<bool> done{false}, result{false};
    std::thread waiter([&] {
      if (timed) {
        result = event.TimedWait(kNoLimit);
      } else {
        event.Wait();
        result = true;
      }
      done = true;
    });
    Pause(300);
    EXPECT_FALSE(done.load()) << "the wait returned before Set";
    event.Set();
    waiter.join();
    EXPECT_TRUE(result.load());
    EXPECT_EQ(event.TimedWait(0), TypeParam::kManual);
  }
}

// Two threads hand a block of plain data back and forth through two events alone.
TYPED_TEST_P(EventContract, SetHappensBeforeTheReleasedWait) {
  TypeParam ready, consumed;
  constexpr int kRounds = 200, kWords = 16;
  long words[kWords] = {};
  int stale = 0;  // the consumer's own
  std::thread consumer([&] {
    for (int round = 1; round <= kRounds; ++round) {
      ready.Wait();
      ready.Reset();  // a manual-reset event stays set; an auto-reset one is not set already
      for (long word : words) {
        if (word != round) ++stale;
      }
      consumed.Set();
    }
  });
  for (int round = 1; round <= kRounds; ++round) {
    for (long& word : words) word = round;
    ready.Set();
    consumed.Wait();
    consumed.Reset();
  }
  consumer.join();
  EXPECT_EQ(stale, 0);
}

REGISTER_TYPED_TEST_SUITE_P(EventContract, FollowsTheStateTable, TimedWaitRunsOutAfterAboutThatLong,
                            ZeroTimeoutOnlyTests, UnlimitedWaitsBlockUntilSet,
                            SetHappensBeforeTheReleasedWait);

template <typename E>
class ManualResetEventContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(ManualResetEventContract);

TYPED_TEST_P(ManualResetEventContract, SetAndPulseReleaseEveryBlockedWaiter) {
  for (bool pulse : {false, true}) {
    for (int count : {5, 40}) {
      SCOPED_TRACE(::testing::Message() << (pulse ? "Pulse, " : "Set, ") << count << " waiters");
      TypeParam event;
      int stamp = 0;
      Waiters<TypeParam> waiters(event, count, Waiters<TypeParam>::kUseWait, stamp);
      waiters.AwaitBlocked();
      EXPECT_EQ(waiters.passed(), 0);
      stamp = count;
      if (pulse) {
        event.Pulse();
      } else {
        event.Set();
      }
      EXPECT_EQ(AwaitCount(waiters.passed_counter(), count), count);
      waiters.Join();
      EXPECT_EQ(waiters.StaleStamps(count), 0);
      EXPECT_EQ(event.TimedWait(0), !pulse) << "Set leaves the event set, Pulse does not";
    }
  }
}

REGISTER_TYPED_TEST_SUITE_P(ManualResetEventContract, SetAndPulseReleaseEveryBlockedWaiter);

template <typename E>
class AutoResetEventContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(AutoResetEventContract);

TYPED_TEST_P(AutoResetEventContract, SetReleasesExactlyOneOfManyWaiters) {
  TypeParam event;
  int stamp = 0;
  Waiters<TypeParam> waiters(event, 6, 1500, stamp);
  waiters.AwaitBlocked();
  stamp = 1;
  event.Set();
  waiters.Join();  // the five others run out their time
  EXPECT_EQ(waiters.passed(), 1);
  EXPECT_EQ(waiters.timed_out(), 5);
  EXPECT_EQ(waiters.StaleStamps(1), 0);
  EXPECT_FALSE(event.TimedWait(0)) << "the set state outlived the wait it released";
}

TYPED_TEST_P(AutoResetEventContract, EachSetReleasesOneBlockedWaiter) {
  TypeParam event;
  int stamp = 0;
  Waiters<TypeParam> waiters(event, 3, Waiters<TypeParam>::kUseWait, stamp);
  waiters.AwaitBlocked();
  stamp = 1;
  for (int k = 1; k <= 3; ++k) {
    event.Set();
    EXPECT_EQ(AwaitCount(waiters.passed_counter(), k), k);
    Pause(100);
    EXPECT_EQ(waiters.passed(), k) << "one Set released more than one waiter";
  }
  waiters.Join();
  EXPECT_EQ(waiters.StaleStamps(1), 0);
  EXPECT_FALSE(event.TimedWait(0));
}

// Many threads on one event at once: every wait that passes consumed one Set or Pulse, and the
// event is a sound auto-reset event afterwards.
TYPED_TEST_P(AutoResetEventContract, ConcurrentSettersAndWaitersStaySound) {
  TypeParam event;
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0}, releases{0}, waiting{0};
  std::vector<std::thread> waiters, setters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      ++waiting;
      while (!stop.load()) {
        if (event.TimedWait(10)) ++passes;
      }
    });
  }
  for (int i = 0; i < 4; ++i) {
    setters.emplace_back([&, i] {
      while (waiting.load() < 4) std::this_thread::yield();  // on a loaded machine too
      for (int k = 0; k < 500; ++k) {
        if ((k + i) % 3 == 0) {
          event.Pulse();
          ++releases;
        } else if ((k + i) % 7 == 0) {
          event.Reset();
        } else {
          event.Set();
          ++releases;
        }
      }
    });
  }
  for (std::thread& setter : setters) setter.join();
  // The setters may end on a Pulse or Reset; one last Set leaves at least one pass to take.
  event.Set();
  ++releases;
  Pause(50);
  stop = true;
  for (std::thread& waiter : waiters) waiter.join();
  if (event.TimedWait(0)) ++passes;  // the one Set the event may still remember
  EXPECT_GE(passes.load(), 1);
  EXPECT_LE(passes.load(), releases.load());
  EXPECT_FALSE(event.TimedWait(0));
  event.Set();
  EXPECT_TRUE(event.TimedWait(0));
  EXPECT_FALSE(event.TimedWait(0));
}

REGISTER_TYPED_TEST_SUITE_P(AutoResetEventContract, SetReleasesExactlyOneOfManyWaiters,
                            EachSetReleasesOneBlockedWaiter, ConcurrentSettersAndWaitersStaySound);

template <typename E>
class PulseContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(PulseContract);

// Four blocked waiters. A manual-reset pulse releases them all at once; an auto-reset pulse
// releases exactly one, so it takes four pulses, each letting one more through.
TYPED_TEST_P(PulseContract, ReleasesTheWaitersPresent) {
  TypeParam event;
  int stamp = 0;
  Waiters<TypeParam> waiters(event, 4, 60000, stamp);
  waiters.AwaitBlocked();
  EXPECT_EQ(waiters.passed(), 0);
  stamp = 1;
  if (TypeParam::kManual) {
    event.Pulse();
    EXPECT_EQ(AwaitCount(waiters.passed_counter(), 4), 4);
  } else {
    for (int k = 1; k <= 4; ++k) {
      event.Pulse();
      EXPECT_EQ(AwaitCount(waiters.passed_counter(), k), k);
      Pause(200);
      EXPECT_EQ(waiters.passed(), k) << "one pulse released more than one waiter";
    }
  }
  waiters.Join();
  EXPECT_EQ(waiters.timed_out(), 0);
  EXPECT_EQ(waiters.StaleStamps(1), 0);
  EXPECT_FALSE(event.TimedWait(0)) << "a pulse left the event set";
}

// Nothing of a pulse is kept: neither with nobody waiting nor after it released a waiter.
TYPED_TEST_P(PulseContract, ReachesNoLaterWaiter) {
  TypeParam event;
  event.Pulse();
  EXPECT_FALSE(event.TimedWait(200)) << "a pulse with nobody waiting was remembered";
  int stamp = 0;
  Waiters<TypeParam> waiters(event, 1, 10000, stamp);
  waiters.AwaitBlocked();
  event.Pulse();
  EXPECT_EQ(AwaitCount(waiters.passed_counter(), 1), 1);
  waiters.Join();
  EXPECT_FALSE(event.TimedWait(300)) << "a waiter after the pulse was released";
}

REGISTER_TYPED_TEST_SUITE_P(PulseContract, ReleasesTheWaitersPresent, ReachesNoLaterWaiter);

}  // namespace contract
