// Facts of the POSIX kernel layer that have no Windows counterpart to compare with: stale handle
// values fail even while their slots are reused, the naming notice also names the OS thread, and
// an exception nobody resumes ends the process.
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel.h"
#include "platform/seh.h"

namespace vp = vesk::platform;

namespace {

long KernelTid() { return static_cast<long>(syscall(SYS_gettid)); }

// The OS name of the thread with kernel tid `tid`.
std::string OsThreadName(long tid) {
  std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

void Announce(vp::DWORD id, const char* name) {
  const vp::ULONG_PTR arguments[4] = {0x1000, reinterpret_cast<vp::ULONG_PTR>(name), id, 0};
  vp::RaiseContinuable(0x406D1388u, 4, arguments);
}

// Threads keep setting handles that another thread closes and replaces all the time, so slots
// are reused under their feet. A new event is checked before it is published: nobody may have
// set it through a stale value of its slot. Every call on a stale value fails cleanly.
TEST(HandleRaceTest, StaleValuesNeverReachTheSlotsNextObject) {
  std::atomic<std::uintptr_t> published{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> users;
  for (int t = 0; t < 4; ++t) {
    users.emplace_back([&] {
      while (!stop.load()) {
        vp::HANDLE h = reinterpret_cast<vp::HANDLE>(published.load());
        vp::SetEvent(h);
        vp::DWORD result = vp::WaitForSingleObject(h, 0);
        EXPECT_TRUE(result == WAIT_FAILED || result == WAIT_OBJECT_0) << result;
        // On a machine with fewer processors than threads, the thread that replaces the
        // handles must still get its turns.
        std::this_thread::yield();
      }
    });
  }
  int stray_sets = 0;
  for (int i = 0; i < 20000; ++i) {
    vp::HANDLE event = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    for (int k = 0; k < 20; ++k) std::this_thread::yield();
    if (vp::WaitForSingleObject(event, 0) == WAIT_OBJECT_0) ++stray_sets;
    vp::HANDLE old =
        reinterpret_cast<vp::HANDLE>(published.exchange(reinterpret_cast<std::uintptr_t>(event)));
    if (old != nullptr) {
      ASSERT_NE(vp::CloseHandle(old), FALSE);
      EXPECT_EQ(vp::WaitForSingleObject(old, 0), WAIT_FAILED);
      EXPECT_EQ(vp::SetEvent(old), FALSE);
      EXPECT_EQ(vp::CloseHandle(old), FALSE);
    }
  }
  stop = true;
  for (std::thread& user : users) user.join();
  EXPECT_EQ(stray_sets, 0);
  EXPECT_NE(vp::CloseHandle(reinterpret_cast<vp::HANDLE>(published.load())), FALSE);
}

struct NameCase {
  const char* name;
  const char* given;
  const char* shown;
};

class ThreadNameTest : public testing::TestWithParam<NameCase> {};

// The OS keeps the first 15 bytes.
TEST_P(ThreadNameTest, NoticeNamesTheCallingThread) {
  vp::HANDLE thread = vp::CreateThread(
      nullptr, 0,
      [](vp::LPVOID argument) -> vp::DWORD {
        const NameCase* c = static_cast<const NameCase*>(argument);
        Announce(0xFFFFFFFFu, c->given);
        return OsThreadName(KernelTid()) == c->shown ? 1 : 0;
      },
      const_cast<NameCase*>(&GetParam()), 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(vp::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  vp::DWORD code = 0;
  EXPECT_NE(vp::GetExitCodeThread(thread, &code), FALSE);
  EXPECT_EQ(code, 1u);
  vp::CloseHandle(thread);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ThreadNameTest,
    testing::Values(NameCase{"Short", "worker", "worker"},
                    NameCase{"Fifteen", "abcdefghijklmno", "abcdefghijklmno"},
                    NameCase{"Long", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno"},
                    NameCase{"Empty", "", ""},
                    // A character that would be cut in half is left out whole.
                    NameCase{"TwoByteCut", "abcdefghijklmn\xC3\xA9z", "abcdefghijklmn"},
                    NameCase{"TwoByteFits", "abcdefghijklm\xC3\xA9z", "abcdefghijklm\xC3\xA9"},
                    NameCase{"ThreeByteCut", "abcdefghijklm\xE2\x82\xAC", "abcdefghijklm"},
                    NameCase{"FourByteCut", "abcdefghijkl\xF0\x9F\x98\x80", "abcdefghijkl"},
                    NameCase{"FourByteFits", "abcdefghijk\xF0\x9F\x98\x80z",
                             "abcdefghijk\xF0\x9F\x98\x80"},
                    // Bytes that are no UTF-8 are cut at 15 as they come.
                    NameCase{"StrayContinuations", "abcdefghijklmno\x80\x80", "abcdefghijklmno"},
                    NameCase{"LoneContinuationRun", "abcdefghijk\x80\x80\x80\x80\x80z",
                             "abcdefghijk\x80\x80\x80\x80"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// A notice with an explicit id names that thread of the process; a null name changes nothing.
TEST(ThreadNameTest, NoticeNamesAnotherThreadById) {
  struct Target {
    vp::HANDLE go;
    std::atomic<long> tid{0};
  } target;
  target.go = vp::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  vp::DWORD id = 0;
  vp::HANDLE thread = vp::CreateThread(
      nullptr, 0,
      [](vp::LPVOID argument) -> vp::DWORD {
        auto* t = static_cast<Target*>(argument);
        t->tid = KernelTid();
        vp::WaitForSingleObject(t->go, INFINITE);
        return 0;
      },
      &target, 0, &id);
  ASSERT_NE(thread, nullptr);
  while (target.tid == 0) vp::Sleep(1);
  Announce(id, "named-by-main");
  EXPECT_EQ(OsThreadName(target.tid), "named-by-main");
  Announce(id, nullptr);
  EXPECT_EQ(OsThreadName(target.tid), "named-by-main");
  Announce(0x7FFFFFF0u, "nobody");  // not a thread of ours: nothing happens
  vp::SetEvent(target.go);
  ASSERT_EQ(vp::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  vp::CloseHandle(thread);
  vp::CloseHandle(target.go);
}

// Without a guard or a handler that resumes it, the notice still returns.
TEST(ThreadNameTest, UnguardedNoticeReturns) {
  const vp::ULONG_PTR arguments[4] = {0x1000, 0, 0xFFFFFFFFu, 0};
  vp::RaiseException(0x406D1388u, 0, 4, arguments);
  SUCCEED();
}

TEST(RaiseDeathTest, ExceptionNobodyResumesEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(vp::RaiseException(0xE0000001u, 0, 0, nullptr), "");
}

TEST(RaiseDeathTest, ResumingANonContinuableExceptionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      VESK_SEH_CONTINUE(vp::RaiseException(0xE0000002u, EXCEPTION_NONCONTINUABLE, 0, nullptr)), "");
}

}  // namespace
