// The semaphore contract run against the kernel's semaphore and the classic CMySemaphore.
#include <gtest/gtest.h>

#include "contract/semaphore_contract.h"
#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace vp = vesk::platform;

namespace {

// The count of a semaphore nobody else uses: take one unit if there is one and give it back,
// which reports the count before the release.
long CountOf(vp::HANDLE semaphore) {
  if (vp::WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0) return 0;
  vp::LONG previous = -1;
  EXPECT_NE(vp::ReleaseSemaphore(semaphore, 1, &previous), FALSE);
  return static_cast<long>(previous) + 1;
}

class KernelSemaphore {
 public:
  static constexpr long kMaximum = 2000;
  static constexpr const char* kName = "KernelSemaphore";

  KernelSemaphore() : handle_(vp::CreateSemaphoreA(nullptr, 0, kMaximum, nullptr)) {
    EXPECT_NE(handle_, nullptr);
  }
  ~KernelSemaphore() { EXPECT_NE(vp::CloseHandle(handle_), FALSE); }
  KernelSemaphore(const KernelSemaphore&) = delete;
  KernelSemaphore& operator=(const KernelSemaphore&) = delete;

  // Fails at the maximum, which the contract allows; the count shows what happened.
  void Post() { vp::ReleaseSemaphore(handle_, 1, nullptr); }
  void Wait() { EXPECT_EQ(vp::WaitForSingleObject(handle_, INFINITE), WAIT_OBJECT_0); }
  long Count() { return CountOf(handle_); }

 private:
  vp::HANDLE handle_;
};

// CMySemaphore holds nothing but its owner's hold on the kernel semaphore, at the object's own
// address; the count is read through it, as CountOf reads it through a handle.
class ClassicSemaphore {
 public:
  static constexpr long kMaximum = 256000;
  static constexpr const char* kName = "CMySemaphore";

  void Post() { semaphore_.post(); }
  void Wait() { semaphore_.wait(); }
  long Count() {
    const auto held = static_cast<vp::OwnedSemaphore>(*reinterpret_cast<void**>(&semaphore_));
    if (vp::WaitForOwnedSemaphore(held, 0) != WAIT_OBJECT_0) return 0;
    vp::LONG previous = -1;
    EXPECT_NE(vp::ReleaseOwnedSemaphore(held, 1, &previous), FALSE);
    return static_cast<long>(previous) + 1;
  }

 private:
  CMySemaphore semaphore_;
};

}  // namespace

namespace contract {

using Semaphores = ::testing::Types<KernelSemaphore, ClassicSemaphore>;
INSTANTIATE_TYPED_TEST_SUITE_P(Semaphores, SemaphoreContract, Semaphores, NameOf);

}  // namespace contract
