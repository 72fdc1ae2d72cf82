// Contract tests of the kernel services: the same tests run against the real Win32 kernel (the
// Windows leg, under Wine) and against our POSIX layer, so the POSIX layer is held to what
// Windows does. The lock, event and semaphore contracts that the library's classes share with
// these objects are the typed suites of tests/contract, run against both.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/seh.h"

namespace vp = vesk::platform;

namespace {

using Clock = std::chrono::steady_clock;

// The wait results as DWORD values (windows.h gives WAIT_TIMEOUT as a long).
constexpr vp::DWORD kWaitTimeout = WAIT_TIMEOUT;

// Windows may end a timed wait up to one timer tick (about 16 ms) early.
constexpr long long kTickMs = 20;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

vp::DWORD WINAPI RunFunction(vp::LPVOID argument) {
  std::unique_ptr<std::function<vp::DWORD()>> body(
      static_cast<std::function<vp::DWORD()>*>(argument));
  return (*body)();
}

// Starts `body` on a new thread through CreateThread; its result is the exit code.
vp::HANDLE Start(std::function<vp::DWORD()> body, vp::DWORD* id = nullptr) {
  auto* heap_body = new std::function<vp::DWORD()>(std::move(body));
  vp::HANDLE thread = vp::CreateThread(nullptr, 0, &RunFunction, heap_body, 0, id);
  if (thread == nullptr) delete heap_body;
  return thread;
}

// Waits for a thread without limit and closes its handle.
void Join(vp::HANDLE thread) {
  ASSERT_EQ(vp::WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_NE(vp::CloseHandle(thread), FALSE);
}

// Waits (up to a generous bound) until `counter` reaches `value`, then gives the threads that
// announced themselves a moment to block in their waits.
void AwaitBlocked(const std::atomic<int>& counter, int value) {
  Clock::time_point start = Clock::now();
  while (counter.load() < value && MillisecondsSince(start) < 10000) vp::Sleep(1);
  ASSERT_EQ(counter.load(), value);
  vp::Sleep(200);
}

// Waits until `counter` reaches `value` or 10 s pass; returns the value seen.
int AwaitCount(const std::atomic<int>& counter, int value) {
  Clock::time_point start = Clock::now();
  while (counter.load() < value && MillisecondsSince(start) < 10000) vp::Sleep(1);
  return counter.load();
}

vp::HANDLE ClosedEvent() {
  vp::HANDLE event = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_NE(event, nullptr);
  EXPECT_NE(vp::CloseHandle(event), FALSE);
  return event;
}

// ---------------------------------------------------------------------------------------------
// Bad handles: 0, a closed handle and values that never were handles fail at once, the Windows
// way, for every call.

enum class BadKind { kNull, kClosed, kNeverValid1, kNeverValid2 };

struct BadHandleCase {
  const char* name;
  BadKind kind;
};

vp::HANDLE MakeBad(BadKind kind) {
  switch (kind) {
    case BadKind::kNull:
      return nullptr;
    case BadKind::kClosed:
      return ClosedEvent();
    case BadKind::kNeverValid1:
      return reinterpret_cast<vp::HANDLE>(static_cast<std::uintptr_t>(0x12345678u));
    case BadKind::kNeverValid2:
      return reinterpret_cast<vp::HANDLE>(static_cast<std::uintptr_t>(0x7FFF0000u));
  }
  return nullptr;
}

class BadHandleTest : public testing::TestWithParam<BadHandleCase> {};

TEST_P(BadHandleTest, WaitsFailAtOnce) {
  vp::HANDLE bad = MakeBad(GetParam().kind);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(vp::WaitForSingleObject(bad, 0), WAIT_FAILED);
  EXPECT_EQ(vp::WaitForSingleObject(bad, 100), WAIT_FAILED);
  EXPECT_EQ(vp::WaitForSingleObject(bad, INFINITE), WAIT_FAILED);
  EXPECT_LT(MillisecondsSince(start), 90);
}

TEST_P(BadHandleTest, CallsReturnFalse) {
  vp::HANDLE bad = MakeBad(GetParam().kind);
  EXPECT_EQ(vp::SetEvent(bad), FALSE);
  EXPECT_EQ(vp::ResetEvent(bad), FALSE);
  EXPECT_EQ(vp::PulseEvent(bad), FALSE);
  vp::LONG previous = 77;
  EXPECT_EQ(vp::ReleaseSemaphore(bad, 1, &previous), FALSE);
  EXPECT_EQ(previous, 77);
  vp::DWORD code = 77;
  EXPECT_EQ(vp::GetExitCodeThread(bad, &code), FALSE);
  EXPECT_EQ(code, 77u);
  EXPECT_EQ(vp::CloseHandle(bad), FALSE);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadHandleTest,
                         testing::Values(BadHandleCase{"Null", BadKind::kNull},
                                         BadHandleCase{"Closed", BadKind::kClosed},
                                         BadHandleCase{"NeverValid1", BadKind::kNeverValid1},
                                         BadHandleCase{"NeverValid2", BadKind::kNeverValid2}),
                         [](const testing::TestParamInfo<BadHandleCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(HandleTest, CloseTwiceFailsTheSecondTime) {
  vp::HANDLE event = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_NE(vp::CloseHandle(event), FALSE);
  EXPECT_EQ(vp::CloseHandle(event), FALSE);
}

// A closed handle's value never reaches another object: it fails, or it is (by reuse) the very
// handle of the new object.
TEST(HandleTest, StaleValueNeverReachesAnotherObject) {
  for (int round = 0; round < 100; ++round) {
    vp::HANDLE old_event = vp::CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(old_event, nullptr);
    ASSERT_NE(vp::CloseHandle(old_event), FALSE);
    vp::HANDLE new_event = vp::CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(new_event, nullptr);
    if (new_event != old_event) {
      EXPECT_EQ(vp::WaitForSingleObject(old_event, 0), WAIT_FAILED);
      EXPECT_EQ(vp::ResetEvent(old_event), FALSE);
    }
    EXPECT_EQ(vp::WaitForSingleObject(new_event, 0), WAIT_OBJECT_0);
    ASSERT_NE(vp::CloseHandle(new_event), FALSE);
  }
}

// Calls of one object kind on another kind's handle fail.
TEST(HandleTest, WrongObjectKindFails) {
  vp::HANDLE event = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  vp::HANDLE semaphore = vp::CreateSemaphoreA(nullptr, 0, 1, nullptr);
  ASSERT_NE(event, nullptr);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(vp::SetEvent(semaphore), FALSE);
  EXPECT_EQ(vp::PulseEvent(semaphore), FALSE);
  EXPECT_EQ(vp::ResetEvent(semaphore), FALSE);
  EXPECT_EQ(vp::ReleaseSemaphore(event, 1, nullptr), FALSE);
  vp::DWORD code = 5;
  EXPECT_EQ(vp::GetExitCodeThread(event, &code), FALSE);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), kWaitTimeout);  // untouched by SetEvent
  EXPECT_EQ(vp::WaitForSingleObject(event, 0), kWaitTimeout);
  EXPECT_NE(vp::CloseHandle(event), FALSE);
  EXPECT_NE(vp::CloseHandle(semaphore), FALSE);
}

// Many handles at once, each its own object.
TEST(HandleTest, ManyHandlesAreIndependent) {
  std::vector<vp::HANDLE> events;
  for (int i = 0; i < 3000; ++i) {
    vp::HANDLE event = vp::CreateEventA(nullptr, TRUE, i % 2 == 0 ? TRUE : FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    events.push_back(event);
  }
  EXPECT_EQ(std::set<vp::HANDLE>(events.begin(), events.end()).size(), events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(vp::WaitForSingleObject(events[i], 0), i % 2 == 0 ? WAIT_OBJECT_0 : kWaitTimeout);
  }
  for (vp::HANDLE event : events) EXPECT_NE(vp::CloseHandle(event), FALSE);
}

// ---------------------------------------------------------------------------------------------
// Waiters on other threads.

// Starts `count` threads that each announce themselves and then wait on `event` with `timeout`;
// a thread's exit code is its wait result and `released` counts the successful waits.
std::vector<vp::HANDLE> StartWaiters(vp::HANDLE event, int count, vp::DWORD timeout,
                                     std::atomic<int>* started, std::atomic<int>* released) {
  std::vector<vp::HANDLE> threads;
  for (int i = 0; i < count; ++i) {
    vp::HANDLE thread = Start([=]() -> vp::DWORD {
      ++*started;
      vp::DWORD result = vp::WaitForSingleObject(event, timeout);
      if (result == WAIT_OBJECT_0) ++*released;
      return result;
    });
    EXPECT_NE(thread, nullptr);
    threads.push_back(thread);
  }
  return threads;
}

// ---------------------------------------------------------------------------------------------
// Semaphores.

struct CreateSemaphoreCase {
  const char* name;
  vp::LONG initial;
  vp::LONG maximum;
  bool succeeds;
};

class CreateSemaphoreTest : public testing::TestWithParam<CreateSemaphoreCase> {};

TEST_P(CreateSemaphoreTest, ChecksCountAndMaximum) {
  const CreateSemaphoreCase& c = GetParam();
  vp::HANDLE semaphore = vp::CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr);
  if (!c.succeeds) {
    EXPECT_EQ(semaphore, nullptr);
    return;
  }
  ASSERT_NE(semaphore, nullptr);
  for (vp::LONG i = 0; i < c.initial; ++i) {
    EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  }
  EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), kWaitTimeout);
  EXPECT_NE(vp::CloseHandle(semaphore), FALSE);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateSemaphoreTest,
                         testing::Values(CreateSemaphoreCase{"ZeroOfOne", 0, 1, true},
                                         CreateSemaphoreCase{"FullAtThree", 3, 3, true},
                                         CreateSemaphoreCase{"TwoOfLarge", 2, 0x7FFFFFFF, true},
                                         CreateSemaphoreCase{"InitialAboveMaximum", 4, 3, false},
                                         CreateSemaphoreCase{"MaximumZero", 0, 0, false},
                                         CreateSemaphoreCase{"MaximumNegative", 0, -1, false},
                                         CreateSemaphoreCase{"InitialNegative", -1, 3, false}),
                         [](const testing::TestParamInfo<CreateSemaphoreCase>& info) {
                           return std::string(info.param.name);
                         });

struct ReleaseCase {
  const char* name;
  vp::LONG initial;
  vp::LONG maximum;
  vp::LONG release;
  bool succeeds;
  vp::LONG count_after;
};

class ReleaseSemaphoreTest : public testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseSemaphoreTest, RaisesTheCountOrChangesNothing) {
  const ReleaseCase& c = GetParam();
  vp::HANDLE semaphore = vp::CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr);
  ASSERT_NE(semaphore, nullptr);
  vp::LONG previous = -77;
  vp::BOOL result = vp::ReleaseSemaphore(semaphore, c.release, &previous);
  EXPECT_EQ(result != FALSE, c.succeeds);
  EXPECT_EQ(previous, c.succeeds ? c.initial : -77);
  for (vp::LONG i = 0; i < c.count_after; ++i) {
    EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  }
  EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), kWaitTimeout);
  EXPECT_NE(vp::CloseHandle(semaphore), FALSE);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReleaseSemaphoreTest,
                         testing::Values(ReleaseCase{"OneBelowMaximum", 0, 3, 1, true, 1},
                                         ReleaseCase{"UpToMaximum", 1, 3, 2, true, 3},
                                         ReleaseCase{"PastMaximumByOne", 2, 3, 2, false, 2},
                                         ReleaseCase{"AtMaximum", 3, 3, 1, false, 3},
                                         ReleaseCase{"Huge", 1, 3, 0x7FFFFFFF, false, 1},
                                         ReleaseCase{"Negative", 1, 3, -1, false, 1}),
                         [](const testing::TestParamInfo<ReleaseCase>& info) {
                           return std::string(info.param.name);
                         });

// Windows documents that the release count must be above 0 (our layer refuses 0); Wine accepts
// 0 as a release that changes nothing. Either way the count stays as it was.
TEST(SemaphoreTest, ReleaseOfZeroChangesNothing) {
  vp::HANDLE semaphore = vp::CreateSemaphoreA(nullptr, 1, 3, nullptr);
  ASSERT_NE(semaphore, nullptr);
  vp::LONG previous = -77;
  if (vp::ReleaseSemaphore(semaphore, 0, &previous) != FALSE) {
    EXPECT_EQ(previous, 1);
  } else {
    EXPECT_EQ(previous, -77);
  }
  EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), kWaitTimeout);
  EXPECT_NE(vp::CloseHandle(semaphore), FALSE);
}

TEST(SemaphoreTest, ReleaseWithoutPreviousCountPointer) {
  vp::HANDLE semaphore = vp::CreateSemaphoreA(nullptr, 0, 2, nullptr);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_NE(vp::ReleaseSemaphore(semaphore, 1, nullptr), FALSE);
  EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_NE(vp::CloseHandle(semaphore), FALSE);
}

// A release hands units to blocked waiters, one unit each.
TEST(SemaphoreTest, ReleaseWakesAsManyWaitersAsUnits) {
  vp::HANDLE semaphore = vp::CreateSemaphoreA(nullptr, 0, 10, nullptr);
  ASSERT_NE(semaphore, nullptr);
  std::atomic<int> started{0}, released{0};
  std::vector<vp::HANDLE> waiters = StartWaiters(semaphore, 4, 2000, &started, &released);
  AwaitBlocked(started, 4);
  vp::LONG previous = -1;
  EXPECT_NE(vp::ReleaseSemaphore(semaphore, 3, &previous), FALSE);
  EXPECT_EQ(previous, 0);
  for (vp::HANDLE waiter : waiters) Join(waiter);
  EXPECT_EQ(released.load(), 3);
  EXPECT_EQ(vp::WaitForSingleObject(semaphore, 0), kWaitTimeout);
  EXPECT_NE(vp::CloseHandle(semaphore), FALSE);
}

// ---------------------------------------------------------------------------------------------
// Threads.

TEST(ThreadTest, IdIsWrittenBeforeReturnAndMatchesTheThread) {
  vp::HANDLE go = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<vp::DWORD> seen{0};
  vp::DWORD id = 0;
  vp::HANDLE thread = Start(
      [&]() -> vp::DWORD {
        vp::WaitForSingleObject(go, INFINITE);
        seen = vp::GetCurrentThreadId();
        return 0;
      },
      &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);  // before the thread did anything observable
  EXPECT_NE(id, vp::GetCurrentThreadId());
  vp::SetEvent(go);
  Join(thread);
  EXPECT_EQ(seen.load(), id);
  vp::CloseHandle(go);
}

TEST(ThreadTest, IdsAreNonZeroAndDistinctAmongRunningThreads) {
  constexpr int kThreads = 8;
  vp::HANDLE go = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<vp::DWORD> ids[kThreads];
  std::vector<vp::HANDLE> threads;
  for (int i = 0; i < kThreads; ++i) {
    ids[i] = 0;
    threads.push_back(Start([&, i]() -> vp::DWORD {
      ids[i] = vp::GetCurrentThreadId();
      vp::WaitForSingleObject(go, INFINITE);  // all run at once
      return 0;
    }));
  }
  std::set<vp::DWORD> distinct{vp::GetCurrentThreadId()};
  for (int i = 0; i < kThreads; ++i) {
    Clock::time_point start = Clock::now();
    while (ids[i].load() == 0 && MillisecondsSince(start) < 10000) vp::Sleep(1);
    EXPECT_NE(ids[i].load(), 0u);
    distinct.insert(ids[i].load());
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads + 1));
  EXPECT_NE(vp::GetCurrentThreadId(), 0u);
  vp::SetEvent(go);
  for (vp::HANDLE thread : threads) Join(thread);
  vp::CloseHandle(go);
}

struct ExitCodeCase {
  const char* name;
  vp::DWORD code;
};

class ExitCodeTest : public testing::TestWithParam<ExitCodeCase> {};

TEST_P(ExitCodeTest, StillActiveWhileRunningThenTheResult) {
  vp::HANDLE go = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const vp::DWORD result = GetParam().code;
  vp::HANDLE thread = Start([&]() -> vp::DWORD {
    vp::WaitForSingleObject(go, INFINITE);
    return result;
  });
  ASSERT_NE(thread, nullptr);
  vp::DWORD code = 0;
  EXPECT_NE(vp::GetExitCodeThread(thread, &code), FALSE);
  EXPECT_EQ(code, static_cast<vp::DWORD>(STILL_ACTIVE));
  EXPECT_EQ(vp::WaitForSingleObject(thread, 0), kWaitTimeout);
  EXPECT_EQ(vp::WaitForSingleObject(thread, 50), kWaitTimeout);
  vp::SetEvent(go);
  ASSERT_EQ(vp::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(vp::WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_NE(vp::GetExitCodeThread(thread, &code), FALSE);
  EXPECT_EQ(code, result);
  Join(thread);
  vp::CloseHandle(go);
}

INSTANTIATE_TEST_SUITE_P(Codes, ExitCodeTest,
                         testing::Values(ExitCodeCase{"Zero", 0}, ExitCodeCase{"Small", 42},
                                         ExitCodeCase{"High", 0xFFFFFFFEu},
                                         ExitCodeCase{"Odd", 0x80000001u}),
                         [](const testing::TestParamInfo<ExitCodeCase>& info) {
                           return std::string(info.param.name);
                         });

// Closing the handle lets the thread run on to its end.
TEST(ThreadTest, CloseHandleLetsTheThreadRunOn) {
  vp::HANDLE go = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  vp::HANDLE done = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  vp::HANDLE thread = Start([=]() -> vp::DWORD {
    vp::WaitForSingleObject(go, INFINITE);
    vp::SetEvent(done);
    return 0;
  });
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(vp::CloseHandle(thread), FALSE);
  EXPECT_EQ(vp::WaitForSingleObject(thread, 0), WAIT_FAILED);
  vp::SetEvent(go);
  EXPECT_EQ(vp::WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
  vp::Sleep(50);  // let the thread finish before the events go
  vp::CloseHandle(go);
  vp::CloseHandle(done);
}

unsigned WINAPI CrtProcedure(void* argument) {
  auto* seen = static_cast<std::atomic<unsigned>*>(argument);
  *seen = vp::GetCurrentThreadId();
  return 0xC0DE;
}

TEST(ThreadTest, BeginThreadExRunsOnTheSameCore) {
  std::atomic<unsigned> seen{0};
  unsigned id = 0;
  std::uintptr_t value = vp::_beginthreadex(nullptr, 0, &CrtProcedure, &seen, 0, &id);
  ASSERT_NE(value, 0u);
  vp::HANDLE thread = reinterpret_cast<vp::HANDLE>(value);
  EXPECT_NE(id, 0u);
  ASSERT_EQ(vp::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(seen.load(), id);
  vp::DWORD code = 0;
  EXPECT_NE(vp::GetExitCodeThread(thread, &code), FALSE);
  EXPECT_EQ(code, 0xC0DEu);
  EXPECT_NE(vp::CloseHandle(thread), FALSE);
}

vp::DWORD WINAPI ReturnSeven(vp::LPVOID) { return 7; }

TEST(ThreadTest, StackSizeIsAccepted) {
  vp::HANDLE thread = vp::CreateThread(nullptr, 256 * 1024, &ReturnSeven, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(vp::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  vp::DWORD code = 0;
  EXPECT_NE(vp::GetExitCodeThread(thread, &code), FALSE);
  EXPECT_EQ(code, 7u);
  EXPECT_NE(vp::CloseHandle(thread), FALSE);
}

// ---------------------------------------------------------------------------------------------
// Closing a handle while another thread waits on its object: the waiter is left sound. The
// object lives on for the waiter, which stays blocked until its time runs out (nobody can
// signal it any more) or, for a thread, until the thread ends.

TEST(CloseDuringWaitTest, EventWaiterRunsOutItsTime) {
  vp::HANDLE event = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  std::atomic<int> started{0}, released{0};
  std::vector<vp::HANDLE> waiters = StartWaiters(event, 2, 600, &started, &released);
  AwaitBlocked(started, 2);
  EXPECT_NE(vp::CloseHandle(event), FALSE);
  for (vp::HANDLE waiter : waiters) {
    ASSERT_EQ(vp::WaitForSingleObject(waiter, 10000), WAIT_OBJECT_0);
    vp::DWORD code = 0;
    EXPECT_NE(vp::GetExitCodeThread(waiter, &code), FALSE);
    EXPECT_EQ(code, kWaitTimeout);
    Join(waiter);
  }
  EXPECT_EQ(released.load(), 0);
}

TEST(CloseDuringWaitTest, ThreadWaiterSeesTheThreadEnd) {
  vp::HANDLE go = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  vp::HANDLE worker = Start([=]() -> vp::DWORD {
    vp::WaitForSingleObject(go, INFINITE);
    return 3;
  });
  ASSERT_NE(worker, nullptr);
  std::atomic<int> started{0}, released{0};
  std::vector<vp::HANDLE> waiters = StartWaiters(worker, 1, 10000, &started, &released);
  AwaitBlocked(started, 1);
  EXPECT_NE(vp::CloseHandle(worker), FALSE);
  vp::SetEvent(go);
  EXPECT_EQ(AwaitCount(released, 1), 1);
  Join(waiters[0]);
  vp::CloseHandle(go);
}

// ---------------------------------------------------------------------------------------------
// Interlocked counting and Sleep.

TEST(InterlockedTest, ReturnsTheNewValue) {
  volatile vp::LONG value = 0;
  EXPECT_EQ(vp::InterlockedIncrement(&value), 1);
  EXPECT_EQ(vp::InterlockedIncrement(&value), 2);
  EXPECT_EQ(vp::InterlockedDecrement(&value), 1);
  EXPECT_EQ(vp::InterlockedDecrement(&value), 0);
  EXPECT_EQ(vp::InterlockedDecrement(&value), -1);
  value = 0x7FFFFFFF;
  EXPECT_EQ(vp::InterlockedIncrement(&value), static_cast<vp::LONG>(0x80000000u));  // wraps
}

TEST(InterlockedTest, CountsExactlyUnderContention) {
  volatile vp::LONG value = 0;
  std::vector<vp::HANDLE> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(Start([&, t]() -> vp::DWORD {
      for (int i = 0; i < 50000; ++i) {
        if (t % 2 == 0) {
          vp::InterlockedIncrement(&value);
        } else {
          vp::InterlockedIncrement(&value);
          vp::InterlockedIncrement(&value);
          vp::InterlockedDecrement(&value);
        }
      }
      return 0;
    }));
  }
  for (vp::HANDLE thread : threads) Join(thread);
  EXPECT_EQ(value, 200000);
}

TEST(SleepTest, SleepsAtLeastAboutThatLong) {
  vp::Sleep(0);
  Clock::time_point start = Clock::now();
  vp::Sleep(100);
  long long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 100 - kTickMs);
  EXPECT_LT(elapsed, 5000);
}

// ---------------------------------------------------------------------------------------------
// Exceptions: vectored handlers and the continuable-raise guard's frame handlers.

constexpr vp::DWORD kTestCode = 0xE0564B01u;

// What the handlers saw, in the order they saw it. Only the thread that raises touches it.
struct RaiseLog {
  int calls = 0;
  int vectored_at = -1;
  int frame_at = -1;
  int inner_frame_at = -1;
  vp::DWORD code = 0;
  vp::DWORD flags = 99;
  vp::DWORD parameters = 99;
  vp::ULONG_PTR information[EXCEPTION_MAXIMUM_PARAMETERS] = {};
  vp::LONG vectored_answer = EXCEPTION_CONTINUE_SEARCH;
};

RaiseLog* g_log = nullptr;

void Record(const vp::EXCEPTION_RECORD& record) {
  g_log->code = record.ExceptionCode;
  g_log->flags = record.ExceptionFlags;
  g_log->parameters = record.NumberParameters;
  for (vp::DWORD i = 0; i < record.NumberParameters && i < EXCEPTION_MAXIMUM_PARAMETERS; ++i) {
    g_log->information[i] = record.ExceptionInformation[i];
  }
}

// Looks only at the test's own codes and at the naming notice; others pass untouched.
vp::LONG WINAPI VectoredObserver(vp::EXCEPTION_POINTERS* pointers) {
  vp::DWORD code = pointers->ExceptionRecord->ExceptionCode;
  if (g_log == nullptr || (code != kTestCode && code != 0x406D1388u)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  g_log->vectored_at = g_log->calls++;
  Record(*pointers->ExceptionRecord);
  return g_log->vectored_answer;
}

vp::LONG FrameFilter(vp::EXCEPTION_POINTERS* pointers, void* context) {
  EXPECT_EQ(context, static_cast<void*>(g_log));
  EXPECT_EQ(pointers->ExceptionRecord->ExceptionCode, kTestCode);
  g_log->frame_at = g_log->calls++;
  return EXCEPTION_CONTINUE_EXECUTION;
}

vp::LONG InnerFrameFilter(vp::EXCEPTION_POINTERS*, void*) {
  g_log->inner_frame_at = g_log->calls++;
  return EXCEPTION_CONTINUE_SEARCH;
}

class RaiseTest : public testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    observer_ = vp::AddVectoredExceptionHandler(1, &VectoredObserver);
    ASSERT_NE(observer_, nullptr);
  }
  void TearDown() override {
    EXPECT_NE(vp::RemoveVectoredExceptionHandler(observer_), 0u);
    g_log = nullptr;
  }

  RaiseLog log_;
  vp::PVOID observer_ = nullptr;
};

TEST_F(RaiseTest, VectoredHandlerSeesTheRecordThenTheFrameHandlerResumes) {
  const vp::ULONG_PTR arguments[3] = {1, 0x1234, static_cast<vp::ULONG_PTR>(-1)};
  bool resumed = false;
  VESK_SEH_FILTERED(&FrameFilter, &log_, vp::RaiseException(kTestCode, 0, 3, arguments));
  resumed = true;
  EXPECT_TRUE(resumed);
  EXPECT_EQ(log_.vectored_at, 0);
  EXPECT_EQ(log_.frame_at, 1);
  EXPECT_EQ(log_.code, kTestCode);
  EXPECT_EQ(log_.flags, 0u);
  ASSERT_EQ(log_.parameters, 3u);
  EXPECT_EQ(log_.information[0], 1u);
  EXPECT_EQ(log_.information[1], 0x1234u);
  EXPECT_EQ(log_.information[2], static_cast<vp::ULONG_PTR>(-1));
}

TEST_F(RaiseTest, VectoredHandlerThatResumesEndsTheDispatch) {
  log_.vectored_answer = EXCEPTION_CONTINUE_EXECUTION;
  VESK_SEH_FILTERED(&FrameFilter, &log_, vp::RaiseException(kTestCode, 0, 0, nullptr));
  EXPECT_EQ(log_.vectored_at, 0);
  EXPECT_EQ(log_.frame_at, -1);
  EXPECT_EQ(log_.parameters, 0u);
}

TEST_F(RaiseTest, InnermostFrameHandlerFirst) {
  VESK_SEH_FILTERED(
      &FrameFilter, &log_,
      VESK_SEH_FILTERED(&InnerFrameFilter, nullptr, vp::RaiseException(kTestCode, 0, 0, nullptr)));
  EXPECT_EQ(log_.vectored_at, 0);
  EXPECT_EQ(log_.inner_frame_at, 1);
  EXPECT_EQ(log_.frame_at, 2);
}

// A guard that was left is out of the chain: only the enclosing guard is asked.
void RaiseAfterLeavingAGuard() {
  VESK_SEH_FILTERED(&InnerFrameFilter, nullptr, (void)0);
  vp::RaiseException(kTestCode, 0, 0, nullptr);
}

TEST_F(RaiseTest, LeftGuardIsNoLongerAsked) {
  VESK_SEH_FILTERED(&FrameFilter, &log_, RaiseAfterLeavingAGuard());
  EXPECT_EQ(log_.inner_frame_at, -1);
  EXPECT_EQ(log_.frame_at, 1);
}

TEST_F(RaiseTest, ArgumentsAreLimitedToTheMaximum) {
  vp::ULONG_PTR arguments[20];
  for (int i = 0; i < 20; ++i) arguments[i] = static_cast<vp::ULONG_PTR>(100 + i);
  vp::RaiseContinuable(kTestCode, 20, arguments);
  ASSERT_EQ(log_.parameters, static_cast<vp::DWORD>(EXCEPTION_MAXIMUM_PARAMETERS));
  EXPECT_EQ(log_.information[14], 114u);
}

// The debugger naming notice, raised through the guard, resumes on every thread.
TEST_F(RaiseTest, NamingNoticeResumes) {
  const char* name = "kernel-test";
  const vp::ULONG_PTR arguments[4] = {0x1000, reinterpret_cast<vp::ULONG_PTR>(name),
                                      static_cast<vp::ULONG_PTR>(0xFFFFFFFFu), 0};
  vp::RaiseContinuable(0x406D1388u, 4, arguments);
  EXPECT_EQ(log_.code, 0x406D1388u);
  EXPECT_EQ(log_.flags, 0u);
  ASSERT_EQ(log_.parameters, 4u);
  EXPECT_EQ(log_.information[0], 0x1000u);
  EXPECT_EQ(log_.information[1], reinterpret_cast<vp::ULONG_PTR>(name));
  EXPECT_EQ(log_.information[3], 0u);
  // On a thread of its own too, where the guard is the only frame handler.
  vp::HANDLE thread = Start([=]() -> vp::DWORD {
    vp::RaiseContinuable(0x406D1388u, 4, arguments);
    return 5;
  });
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(vp::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  vp::DWORD code = 0;
  EXPECT_NE(vp::GetExitCodeThread(thread, &code), FALSE);
  EXPECT_EQ(code, 5u);
  vp::CloseHandle(thread);
}

TEST(VectoredHandlerTest, RemoveAnswersOnlyForRegisteredHandlers) {
  vp::PVOID handler = vp::AddVectoredExceptionHandler(0, &VectoredObserver);
  ASSERT_NE(handler, nullptr);
  EXPECT_NE(vp::RemoveVectoredExceptionHandler(handler), 0u);
  EXPECT_EQ(vp::RemoveVectoredExceptionHandler(handler), 0u);
}

}  // namespace
