// CMyThread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "classic_test_util.h"
#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace {

namespace platform = vesk::platform;
using classic_test::WaitFor;

// A manual-reset kernel event that a Run body blocks on.
class Gate {
 public:
  Gate() : handle_(platform::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Gate() { platform::CloseHandle(handle_); }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  void Open() { platform::SetEvent(handle_); }
  void Pass() { platform::WaitForSingleObject(handle_, INFINITE); }

 private:
  platform::HANDLE handle_;
};

// A thread whose Run returns `result`, optionally after its gate opens (Stop opens it).
class TestThread : public CMyThread {
 public:
  explicit TestThread(bool result = true, bool block = false) : result_(result), block_(block) {}

  void Stop() override { gate_.Open(); }
  bool Run() override {
    ++runs_;
    if (block_) {
      gate_.Pass();
    }
    return result_;
  }

  void* handle() const { return m_hThread; }
  int runs() const { return runs_.load(); }

  // The exit code the kernel reports for the remembered thread once it has ended; leaves the
  // handle open and remembered.
  platform::DWORD ExitCodeAfterEnd() const {
    platform::WaitForSingleObject(m_hThread, INFINITE);
    platform::DWORD code = 0xDEADu;
    EXPECT_NE(platform::GetExitCodeThread(m_hThread, &code), FALSE);
    return code;
  }

 private:
  const bool result_;
  const bool block_;
  Gate gate_;
  std::atomic<int> runs_{0};
};

TEST(CMyThread, IdleObjectHasNothingToWaitFor) {
  TestThread thread;
  EXPECT_TRUE(thread.IsExit());
  EXPECT_EQ(thread.Wait(), 0);
  EXPECT_EQ(thread.Wait(), 0);
  EXPECT_TRUE(thread.IsExit());
  EXPECT_EQ(thread.handle(), nullptr);
  EXPECT_EQ(thread.runs(), 0);
}

class ExitCode : public ::testing::TestWithParam<bool> {};

TEST_P(ExitCode, IsRunsResultBeforeWait) {
  const bool result = GetParam();
  TestThread thread(result);
  ASSERT_EQ(thread.Active(), 0);
  ASSERT_NE(thread.handle(), nullptr);
  EXPECT_EQ(thread.ExitCodeAfterEnd(), result ? 1u : 0u);
  EXPECT_TRUE(thread.IsExit());
  EXPECT_EQ(thread.Wait(), 0);
  EXPECT_EQ(thread.handle(), nullptr);
  EXPECT_TRUE(thread.IsExit());
  EXPECT_EQ(thread.Wait(), 0);  // nothing remembered any more
  EXPECT_EQ(thread.runs(), 1);
}

INSTANTIATE_TEST_SUITE_P(RunResult, ExitCode, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "True" : "False");
                         });

TEST(CMyThread, IsExitFollowsRun) {
  TestThread thread(true, true);
  ASSERT_EQ(thread.Active(), 0);
  EXPECT_FALSE(thread.IsExit());  // Run is blocked on its gate
  EXPECT_FALSE(thread.IsExit());
  thread.Stop();
  const classic_test::Clock::time_point start = classic_test::Clock::now();
  while (!thread.IsExit() && classic_test::MillisecondsSince(start) < 20000) {
    platform::Sleep(1);
  }
  EXPECT_TRUE(thread.IsExit());
  EXPECT_NE(thread.handle(), nullptr);  // ended, not yet waited for
  EXPECT_EQ(thread.Wait(), 0);
  EXPECT_TRUE(thread.IsExit());
}

TEST(CMyThread, WaitBlocksUntilRunReturns) {
  TestThread thread(true, true);
  ASSERT_EQ(thread.Active(), 0);
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    platform::Sleep(200);
    stopped = true;
    thread.Stop();
  });
  EXPECT_EQ(thread.Wait(), 0);
  EXPECT_TRUE(stopped.load());
  EXPECT_EQ(thread.handle(), nullptr);
  stopper.join();
}

TEST(CMyThread, ActiveAgainAfterWait) {
  TestThread thread(false);
  for (int round = 1; round <= 3; ++round) {
    ASSERT_EQ(thread.Active(), 0);
    EXPECT_EQ(thread.ExitCodeAfterEnd(), 0u);
    EXPECT_EQ(thread.Wait(), 0);
    EXPECT_EQ(thread.runs(), round);
  }
}

// Run calls Wait on its own object: that returns 0 at once and leaves the thread remembered.
class SelfWaitingThread : public CMyThread {
 public:
  void Stop() override { gate_.Open(); }
  bool Run() override {
    wait_result_ = Wait();
    waited_ = true;
    gate_.Pass();
    return true;
  }
  void* handle() const { return m_hThread; }

  std::atomic<int> wait_result_{-1};
  std::atomic<bool> waited_{false};

 private:
  Gate gate_;
};

TEST(CMyThread, WaitFromInsideRunReturnsAtOnce) {
  SelfWaitingThread thread;
  ASSERT_EQ(thread.Active(), 0);
  ASSERT_TRUE(WaitFor(thread.waited_)) << "Wait inside Run did not return";
  EXPECT_EQ(thread.wait_result_.load(), 0);
  EXPECT_FALSE(thread.IsExit());  // still running and still remembered
  thread.Stop();
  ASSERT_NE(thread.handle(), nullptr);
  EXPECT_EQ(platform::WaitForSingleObject(thread.handle(), INFINITE), WAIT_OBJECT_0);
  platform::DWORD code = 0;
  EXPECT_NE(platform::GetExitCodeThread(thread.handle(), &code), FALSE);  // handle still open
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(thread.Wait(), 0);
  EXPECT_EQ(thread.handle(), nullptr);
}

// Runs another object's Run on its own thread through WinThreadProc; that Run calls Wait on this
// object, whose Run is still running underneath on the same thread.
class InnerThread : public CMyThread {
 public:
  explicit InnerThread(bool result) : result_(result) {}
  void Stop() override {}
  bool Run() override {
    outer_wait_ = outer_ != nullptr ? outer_->Wait() : -2;
    return result_;
  }

  CMyThread* outer_ = nullptr;
  int outer_wait_ = -1;

 private:
  const bool result_;
};

class OuterThread : public CMyThread {
 public:
  void Stop() override {}
  bool Run() override {
    for (int i = 0; i < 2; ++i) {
      InnerThread inner(i == 0);
      inner.outer_ = this;
      codes_[i] = CMyThread::WinThreadProc(&inner);
      inner_waits_[i] = inner.outer_wait_;
    }
    own_wait_ = Wait();  // the nested runs are over: this thread still runs our own Run
    done_ = true;
    return true;
  }

  unsigned codes_[2] = {99, 99};
  int inner_waits_[2] = {-1, -1};
  int own_wait_ = -1;
  std::atomic<bool> done_{false};
};

TEST(CMyThread, WaitFromANestedRunOnTheSameThreadReturnsAtOnce) {
  // Left alive when the check fails: its thread would then block for good.
  auto* thread = new OuterThread;
  ASSERT_EQ(thread->Active(), 0);
  ASSERT_TRUE(WaitFor(thread->done_)) << "Wait on the object whose Run runs underneath blocked";
  EXPECT_EQ(thread->Wait(), 0);
  EXPECT_EQ(thread->codes_[0], 1u);  // WinThreadProc returns Run's result as the exit code
  EXPECT_EQ(thread->codes_[1], 0u);
  EXPECT_EQ(thread->inner_waits_[0], 0);
  EXPECT_EQ(thread->inner_waits_[1], 0);
  EXPECT_EQ(thread->own_wait_, 0);
  delete thread;
}

// A copyable thread class: only CMyThread's own state.
class PlainThread : public CMyThread {
 public:
  void Stop() override {}
  bool Run() override { return true; }
  void* handle() const { return m_hThread; }
};

TEST(CMyThread, CopiesShareTheHandle) {
  PlainThread thread;
  ASSERT_EQ(thread.Active(), 0);
  PlainThread constructed(thread);
  EXPECT_EQ(constructed.handle(), thread.handle());
  PlainThread assigned;
  assigned = thread;
  EXPECT_EQ(assigned.handle(), thread.handle());
  EXPECT_EQ(thread.Wait(), 0);  // only one of the objects that share the handle waits
  EXPECT_EQ(thread.handle(), nullptr);
  EXPECT_NE(assigned.handle(), nullptr);
}

}  // namespace
