// Helpers of the kernel tests: threads started through CreateThread, bounded waits for them,
// and the wait results and tick allowance shared by every kernel test file.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/kernel.h"

namespace vp = vesk::platform;

namespace kernel_test {

using Clock = std::chrono::steady_clock;

// The wait results as DWORD values (windows.h gives WAIT_TIMEOUT as a long).
constexpr vp::DWORD kWaitTimeout = WAIT_TIMEOUT;

// Windows may end a timed wait up to one timer tick (about 16 ms) early.
constexpr long long kTickMs = 20;

inline long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

inline vp::DWORD WINAPI RunFunction(vp::LPVOID argument) {
  std::unique_ptr<std::function<vp::DWORD()>> body(
      static_cast<std::function<vp::DWORD()>*>(argument));
  return (*body)();
}

// Starts `body` on a new thread through CreateThread; its result is the exit code.
inline vp::HANDLE Start(std::function<vp::DWORD()> body, vp::DWORD* id = nullptr) {
  auto* heap_body = new std::function<vp::DWORD()>(std::move(body));
  vp::HANDLE thread = vp::CreateThread(nullptr, 0, &RunFunction, heap_body, 0, id);
  if (thread == nullptr) delete heap_body;
  return thread;
}

// Waits for a thread without limit and closes its handle.
inline void Join(vp::HANDLE thread) {
  ASSERT_EQ(vp::WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_NE(vp::CloseHandle(thread), FALSE);
}

// Waits (up to a generous bound) until `counter` reaches `value`, then gives the threads that
// announced themselves a moment to block in their waits.
inline void AwaitBlocked(const std::atomic<int>& counter, int value) {
  Clock::time_point start = Clock::now();
  while (counter.load() < value && MillisecondsSince(start) < 10000) vp::Sleep(1);
  ASSERT_EQ(counter.load(), value);
  vp::Sleep(200);
}

// Waits until `counter` reaches `value` or 10 s pass; returns the value seen.
inline int AwaitCount(const std::atomic<int>& counter, int value) {
  Clock::time_point start = Clock::now();
  while (counter.load() < value && MillisecondsSince(start) < 10000) vp::Sleep(1);
  return counter.load();
}

// Starts `count` threads that each announce themselves and then wait on `event` with `timeout`;
// a thread's exit code is its wait result and `released` counts the successful waits.
inline std::vector<vp::HANDLE> StartWaiters(vp::HANDLE event, int count, vp::DWORD timeout,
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

}  // namespace kernel_test
