// Kernel tests of handles: bad, closed and stale values, object kinds, many handles, and closing
// while another thread waits. Like every kernel test file, it runs against the real Win32 kernel
// (the Windows leg, under Wine) and against our POSIX layer, so the POSIX layer is held to what
// Windows does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kernel_test_util.h"
#include "platform/kernel.h"

namespace {

using namespace kernel_test;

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

}  // namespace
