// Every documented failure path of the synchronisation, thread and classic classes, reached
// through the fault seam of the internal library: the n-th allocation of a private record throws
// std::bad_alloc, the creation of an event, a semaphore or a thread returns 0.
//
// Allocation failures are tried at every allocation a constructor makes, one after the other,
// until the construction goes through: each one must throw and leave nothing behind (the ASan
// leg checks for leaks), and no thread may have started. A kernel object that cannot be created
// leaves the object that the class's header describes for that case.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include "classic/classic_test_util.h"
#include "platform/seam.h"
#include "vesk/classic/classic.h"
#include "vesk/concurrent/event.h"
#include "vesk/concurrent/multiple_event.h"
#include "vesk/concurrent/mutex.h"
#include "vesk/concurrent/shared_count.h"
#include "vesk/concurrent/thread.h"

namespace {

using vesk::concurrent::Event;
using vesk::concurrent::IRunable;
using vesk::concurrent::MultipleEvent;
using vesk::concurrent::Mutex;
using vesk::concurrent::SharedCount_Base;
using vesk::concurrent::Thread;
using vesk::platform::seam::Fault;
using vesk::platform::seam::ScopedFault;

// Runs `build` with the first, second, ... allocation failing until it succeeds. Every failed
// allocation must surface as std::bad_alloc. Returns how many allocations the build makes.
long EveryAllocationFails(const std::function<void()>& build) {
  for (long n = 1; n < 100; ++n) {
    ScopedFault fault(Fault::kAllocateCell, n);
    try {
      build();
    } catch (const std::bad_alloc&) {
      EXPECT_TRUE(fault.Tripped()) << "bad_alloc without a failed allocation";
      continue;
    }
    EXPECT_FALSE(fault.Tripped()) << "allocation " << n << " failed and nothing was thrown";
    return n - 1;
  }
  ADD_FAILURE() << "the build never went through";
  return -1;
}

// Runs `call` on another thread and reports whether it returned within 10 seconds; a call that
// blocks for good is left behind (the test fails then).
bool ReturnsAtOnce(std::function<void()> call) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread runner([call, done] {
    call();
    *done = true;
  });
  const bool returned = classic_test::WaitFor(*done);
  if (returned) {
    runner.join();
  } else {
    runner.detach();
  }
  return returned;
}

// --- memory exhaustion: std::bad_alloc, nothing half-built --------------------------------

std::atomic<int> g_runs{0};
void CountRun() { g_runs.fetch_add(1); }

class CountingRunable : public IRunable {
 public:
  void Run() override { g_runs.fetch_add(1); }
};

class Counted : public SharedCount_Base {
 public:
  explicit Counted(vesk::Long count) : SharedCount_Base(count) {}
  void Dispose() override {}
};

TEST(FaultAllocation, EveryConstructorThrowsBadAllocAndLeavesNothing) {
  struct Case {
    const char* what;
    std::function<void()> build;
    long allocations;  // that the constructor makes
  };
  CountingRunable runable;
  const Case cases[] = {
      {"Event",
       [] {
         Event e(true, true);
         EXPECT_TRUE(e.TimedWait(0));
       },
       1},
      {"Mutex",
       [] {
         Mutex m;
         EXPECT_TRUE(m.TryLock());
         m.Unlock();
       },
       1},
      // The record, the event's cell and the mutex's record.
      {"MultipleEvent",
       [] {
         MultipleEvent e;
         e.Set(4);
         EXPECT_TRUE(e.TimedWait(0));
       },
       3},
      {"SharedCount_Base", [] { EXPECT_EQ(Counted(3).GetRefCount(), 3); }, 1},
      // The record and its name.
      {"default Thread",
       [] {
         Thread here;
         EXPECT_TRUE(here.IsNull());
       },
       2},
      // The starter, the record and the name.
      {"Thread from a function",
       [] {
         Thread t(&CountRun, "fault-function");
         EXPECT_TRUE(t.Join());
       },
       3},
      {"Thread from a runable",
       [&runable] {
         Thread t(&runable, "fault-runable");
         EXPECT_TRUE(t.Join());
       },
       3},
      {"Thread without a name",
       [] {
         Thread t(&CountRun, nullptr);
         EXPECT_TRUE(t.Join());
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_runs = 0;
    EXPECT_EQ(EveryAllocationFails(c.build), c.allocations);
    // Only the construction that went through started a thread.
    EXPECT_LE(g_runs.load(), 1);
  }
}

TEST(FaultAllocation, SetThreadNameThrowsAndTheThreadRunsOn) {
  Thread here;
  {
    ScopedFault fault(Fault::kAllocateCell, 1);
    EXPECT_THROW(here.SetThreadName("new-name"), std::bad_alloc);
  }
  here.SetThreadName("vesk-test");
  EXPECT_TRUE(here == Thread());
}

// --- kernel objects that cannot be created -------------------------------------------------

// An Event without a kernel event is inert, whatever it was asked to be.
TEST(FaultKernel, EventWithoutKernelEventIsInert) {
  for (bool initial : {false, true}) {
    for (bool manual : {false, true}) {
      SCOPED_TRACE(testing::Message() << "initial " << initial << ", manual " << manual);
      ScopedFault fault(Fault::kCreateEvent, 1);
      Event event(initial, manual);
      EXPECT_TRUE(fault.Tripped());
      EXPECT_FALSE(event.TimedWait(0));
      event.Set();
      EXPECT_FALSE(event.TimedWait(0));
      event.Pulse();
      event.Reset();
      EXPECT_TRUE(ReturnsAtOnce([&event] { event.Wait(); }));
      EXPECT_TRUE(ReturnsAtOnce([&event] { EXPECT_FALSE(event.TimedWait(0xFFFFFFFFu)); }));
    }
  }
}

// Without its kernel event a MultipleEvent keeps its flags; its waits cannot block, so they
// report at once whether a flag is set.
TEST(FaultKernel, MultipleEventWithoutKernelEventKeepsFlagsAndNeverBlocks) {
  ScopedFault fault(Fault::kCreateEvent, 1);
  MultipleEvent flags;
  EXPECT_TRUE(fault.Tripped());
  EXPECT_TRUE(ReturnsAtOnce([&flags] { flags.Wait(); }));
  EXPECT_TRUE(ReturnsAtOnce([&flags] { EXPECT_FALSE(flags.TimedWait(0xFFFFFFFFu)); }));
  flags.Set(3);
  EXPECT_TRUE(flags.IsSet(3));
  EXPECT_TRUE(flags.TimedWait(0xFFFFFFFFu));
  flags.Wait();
  flags.Reset(3);
  EXPECT_FALSE(flags.IsSet(3));
  EXPECT_FALSE(flags.TimedWait(0));
}

// A Thread whose thread cannot be created looks like one that had nothing to run.
TEST(FaultKernel, ThreadThatCannotStartLooksLikeOneWithNothingToRun) {
  CountingRunable runable;
  g_runs = 0;
  for (int variant = 0; variant < 2; ++variant) {
    ScopedFault fault(Fault::kCreateThread, 1);
    std::unique_ptr<Thread> t(variant == 0 ? new Thread(&CountRun, "never")
                                           : new Thread(&runable, "never"));
    EXPECT_TRUE(fault.Tripped());
    EXPECT_TRUE(t->IsNull());
    EXPECT_TRUE(t->Join());
    EXPECT_TRUE(*t == Thread(static_cast<void (*)()>(nullptr), nullptr)) << "its id is 0";
    EXPECT_FALSE(*t == Thread());
    t->SetThreadName("still-nothing");
  }
  Thread::Sleep(20);
  EXPECT_EQ(g_runs.load(), 0);
}

class Worker : public CMyThread {
 public:
  void Stop() override {}
  bool Run() override {
    runs.fetch_add(1);
    classic_test::WaitFor(release);
    return true;
  }
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
};

// Active reports a thread that cannot be started with -1 and leaves the object as it was.
TEST(FaultKernel, ActiveReturnsMinusOneAndKeepsTheRememberedThread) {
  Worker idle;
  {
    ScopedFault fault(Fault::kCreateThread, 1);
    EXPECT_EQ(idle.Active(), -1);
    EXPECT_TRUE(fault.Tripped());
  }
  EXPECT_TRUE(idle.IsExit());
  EXPECT_EQ(idle.Wait(), 0);
  EXPECT_EQ(idle.runs.load(), 0);

  Worker running;
  ASSERT_EQ(running.Active(), 0);
  {
    ScopedFault fault(Fault::kCreateThread, 1);
    EXPECT_EQ(running.Active(), -1);
  }
  EXPECT_FALSE(running.IsExit()) << "the first thread is still remembered";
  running.release = true;
  EXPECT_EQ(running.Wait(), 0);
  EXPECT_TRUE(running.IsExit());
  EXPECT_EQ(running.runs.load(), 1);
}

// Without its kernel event a condition's waits fail at once, count as wakes (0, never the
// time-out's 1) and hand the mutex back; signals do nothing.
TEST(FaultKernel, CondEventWithoutKernelEventWakesAtOnceWithTheMutexHeld) {
  ScopedFault fault(Fault::kCreateEvent, 1);
  CMyCondEvent condition;
  EXPECT_TRUE(fault.Tripped());
  CMyMutex mutex;
  int untimed = -1, timed = -1, unlimited = -1;
  bool held = false;
  EXPECT_TRUE(ReturnsAtOnce([&] {
    mutex.acquire();
    untimed = condition.wait(mutex);
    timed = condition.wait(mutex, 100000);
    unlimited = condition.wait(mutex, -1);
    held = !classic_test::FreeForOtherThread(mutex);
    mutex.release();
  }));
  EXPECT_TRUE(held) << "the mutex is held again after the waits";
  EXPECT_EQ(untimed, 0);
  EXPECT_EQ(timed, 0);
  EXPECT_EQ(unlimited, 0);
  EXPECT_EQ(condition.signal(), 0);
  EXPECT_EQ(condition.broadcast(), 0);
}

// Without its kernel semaphore post does nothing and wait returns at once, as after a wait that
// went through.
TEST(FaultKernel, SemaphoreWithoutKernelSemaphoreNeverBlocks) {
  ScopedFault fault(Fault::kCreateSemaphore, 1);
  CMySemaphore semaphore;
  EXPECT_TRUE(fault.Tripped());
  semaphore.post();
  EXPECT_TRUE(ReturnsAtOnce([&semaphore] {
    for (int i = 0; i < 3; ++i) semaphore.wait();
  }));
}

// The seam counts and fails only what it is asked to.
TEST(FaultSeam, FailsTheNthCallOnlyOrEveryCallFromIt) {
  {
    ScopedFault fault(Fault::kCreateEvent, 2);
    Event first, second, third;
    EXPECT_EQ(fault.Calls(), 3);
    first.Set();
    second.Set();
    third.Set();
    EXPECT_TRUE(first.TimedWait(0));
    EXPECT_FALSE(second.TimedWait(0));
    EXPECT_TRUE(third.TimedWait(0));
  }
  {
    ScopedFault fault(Fault::kCreateEvent, 2, true);
    Event first, second, third;
    first.Set();
    third.Set();
    EXPECT_TRUE(first.TimedWait(0));
    EXPECT_FALSE(third.TimedWait(0));
    EXPECT_EQ(vesk::platform::seam::FailedCount(Fault::kCreateEvent), 2);
  }
  Event after;
  after.Set();
  EXPECT_TRUE(after.TimedWait(0));
}

}  // namespace
