// The event contracts run against the kernel's events, vesk::concurrent::Event (manual- and
// auto-reset each), and the classic CMyCondEvent, whose signal and broadcast are pulses of an
// auto-reset event.
#include <gtest/gtest.h>

#include "contract/event_contract.h"
#include "platform/kernel.h"
#include "vesk/classic/classic.h"
#include "vesk/concurrent/event.h"

namespace vp = vesk::platform;

namespace {

template <bool kManualReset>
class KernelEvent {
 public:
  static constexpr bool kManual = kManualReset;
  static constexpr const char* kName = kManualReset ? "KernelManualReset" : "KernelAutoReset";

  explicit KernelEvent(bool initial = false)
      : handle_(
            vp::CreateEventA(nullptr, kManual ? TRUE : FALSE, initial ? TRUE : FALSE, nullptr)) {
    EXPECT_NE(handle_, nullptr);
  }
  ~KernelEvent() { EXPECT_NE(vp::CloseHandle(handle_), FALSE); }
  KernelEvent(const KernelEvent&) = delete;
  KernelEvent& operator=(const KernelEvent&) = delete;

  void Set() { EXPECT_NE(vp::SetEvent(handle_), FALSE); }
  void Reset() { EXPECT_NE(vp::ResetEvent(handle_), FALSE); }
  void Pulse() { EXPECT_NE(vp::PulseEvent(handle_), FALSE); }
  void Wait() { EXPECT_EQ(vp::WaitForSingleObject(handle_, INFINITE), WAIT_OBJECT_0); }
  bool TimedWait(vesk::ULong ms) {
    const vp::DWORD result = vp::WaitForSingleObject(handle_, ms);
    EXPECT_TRUE(result == WAIT_OBJECT_0 || result == static_cast<vp::DWORD>(WAIT_TIMEOUT))
        << result;
    return result == WAIT_OBJECT_0;
  }

 private:
  vp::HANDLE handle_;
};

template <bool kManualReset>
class ConcurrentEvent {
 public:
  static constexpr bool kManual = kManualReset;
  static constexpr const char* kName = kManualReset ? "EventManualReset" : "EventAutoReset";

  explicit ConcurrentEvent(bool initial = false) : event_(initial, kManualReset) {}

  void Set() { event_.Set(); }
  void Reset() { event_.Reset(); }
  void Pulse() { event_.Pulse(); }
  void Wait() { event_.Wait(); }
  bool TimedWait(vesk::ULong ms) { return event_.TimedWait(ms); }

 private:
  vesk::concurrent::Event event_;
};

// A waiter holds the condition's mutex around its wait, as callers do; the wait gives it up
// while it sleeps. Pulse is signal or broadcast, the same operation.
template <bool kBroadcast>
class ClassicCondEvent {
 public:
  static constexpr bool kManual = false;
  static constexpr const char* kName = kBroadcast ? "CMyCondEventBroadcast" : "CMyCondEventSignal";

  void Pulse() { EXPECT_EQ(kBroadcast ? cond_.broadcast() : cond_.signal(), 0); }
  void Wait() {
    mutex_.acquire();
    EXPECT_EQ(cond_.wait(mutex_), 0);
    mutex_.release();
  }
  bool TimedWait(vesk::ULong ms) {
    mutex_.acquire();
    const int result = cond_.wait(mutex_, static_cast<int>(ms));
    mutex_.release();
    EXPECT_TRUE(result == 0 || result == 1) << result;
    return result == 0;
  }

 private:
  CMyMutex mutex_;
  CMyCondEvent cond_;
};

}  // namespace

namespace contract {

using SettableEvents = ::testing::Types<KernelEvent<true>, KernelEvent<false>,
                                        ConcurrentEvent<true>, ConcurrentEvent<false>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Events, EventContract, SettableEvents, NameOf);

using ManualResetEvents = ::testing::Types<KernelEvent<true>, ConcurrentEvent<true>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Events, ManualResetEventContract, ManualResetEvents, NameOf);

using AutoResetEvents = ::testing::Types<KernelEvent<false>, ConcurrentEvent<false>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Events, AutoResetEventContract, AutoResetEvents, NameOf);

using PulsedEvents =
    ::testing::Types<KernelEvent<true>, KernelEvent<false>, ConcurrentEvent<true>,
                     ConcurrentEvent<false>, ClassicCondEvent<false>, ClassicCondEvent<true>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Events, PulseContract, PulsedEvents, NameOf);

}  // namespace contract
