// Kernel tests of interlocked counting. Like every kernel test file, it runs against the real Win32
// kernel (the Windows leg, under Wine) and against our POSIX layer, so the POSIX layer is held to
// what Windows does.
#include <gtest/gtest.h>

#include <vector>

#include "kernel_test_util.h"
#include "platform/kernel.h"

namespace {

using namespace kernel_test;

// ---------------------------------------------------------------------------------------------
// Interlocked counting.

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

}  // namespace
