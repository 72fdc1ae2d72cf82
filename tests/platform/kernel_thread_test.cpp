// Kernel tests of threads: ids, exit codes, handles, the runtime starter, and Sleep. Like every
// kernel test file, it runs against the real Win32 kernel (the Windows leg, under Wine) and against
// our POSIX layer, so the POSIX layer is held to what Windows does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kernel_test_util.h"
#include "platform/crt.h"
#include "platform/kernel.h"

namespace {

using namespace kernel_test;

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

TEST(SleepTest, SleepsAtLeastAboutThatLong) {
  vp::Sleep(0);
  Clock::time_point start = Clock::now();
  vp::Sleep(100);
  long long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 100 - kTickMs);
  EXPECT_LT(elapsed, 5000);
}

}  // namespace
