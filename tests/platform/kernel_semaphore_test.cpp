// Kernel tests of semaphores: creation limits, release counts and units handed to waiters. Like
// every kernel test file, it runs against the real Win32 kernel (the Windows leg, under Wine) and
// against our POSIX layer, so the POSIX layer is held to what Windows does.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "kernel_test_util.h"
#include "platform/kernel.h"

namespace {

using namespace kernel_test;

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

}  // namespace
