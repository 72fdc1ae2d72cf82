// Kernel tests of exceptions: vectored handlers and the continuable-raise guard's frame handlers.
// Like every kernel test file, it runs against the real Win32 kernel (the Windows leg, under Wine)
// and against our POSIX layer, so the POSIX layer is held to what Windows does.
#include <gtest/gtest.h>

#include "kernel_test_util.h"
#include "platform/kernel.h"
#include "platform/seh.h"

namespace {

using namespace kernel_test;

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
