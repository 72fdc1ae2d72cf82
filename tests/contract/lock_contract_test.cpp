// The lock contract run against the kernel's critical section, vesk::concurrent::Mutex, the
// classic CMyMutex, and CMyMutexGuard used as scoped levels on a CMyMutex.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "contract/lock_contract.h"
#include "platform/kernel.h"
#include "vesk/classic/classic.h"
#include "vesk/concurrent/mutex.h"

namespace vp = vesk::platform;

namespace {

class CriticalSectionLock {
 public:
  static constexpr const char* kName = "CriticalSection";
  CriticalSectionLock() { vp::InitializeCriticalSection(&section_); }
  ~CriticalSectionLock() { vp::DeleteCriticalSection(&section_); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

  void Lock() { vp::EnterCriticalSection(&section_); }
  void Unlock() { vp::LeaveCriticalSection(&section_); }
  bool TryLock() { return vp::TryEnterCriticalSection(&section_) != FALSE; }
  bool TakeAndGiveBack() {
    if (!TryLock()) return false;
    Unlock();
    return true;
  }

 private:
  vp::CRITICAL_SECTION section_;
};

class MutexLock {
 public:
  static constexpr const char* kName = "Mutex";
  void Lock() { mutex_.Lock(); }
  void Unlock() { mutex_.Unlock(); }
  bool TryLock() { return mutex_.TryLock(); }
  bool TakeAndGiveBack() {
    if (!mutex_.TryLock()) return false;
    mutex_.Unlock();
    return true;
  }

 private:
  vesk::concurrent::Mutex mutex_;
};

// CMyMutex has no non-blocking operation. It holds nothing but its critical section, at the
// object's own address, so the probe tries that critical section directly.
bool TakeAndGiveBackClassic(CMyMutex& mutex) {
  auto* section = reinterpret_cast<vp::CRITICAL_SECTION*>(&mutex);
  if (vp::TryEnterCriticalSection(section) == FALSE) return false;
  vp::LeaveCriticalSection(section);
  return true;
}

class ClassicMutexLock {
 public:
  static constexpr const char* kName = "CMyMutex";
  void Lock() { mutex_.acquire(); }
  void Unlock() { mutex_.release(); }
  bool TakeAndGiveBack() { return TakeAndGiveBackClassic(mutex_); }

 private:
  CMyMutex mutex_;
};

// Each level is a guard of its own, kept on the locking thread's stack of guards and given up in
// reverse order. Scoped: constructed with lock_now true, released by its destructor. Explicit:
// constructed with lock_now false, then Lock twice and Unlock twice (a guard enters at most
// once and leaves only what it entered), then destroyed holding nothing.
template <bool kExplicit>
class ClassicGuardLock {
 public:
  static constexpr const char* kName = kExplicit ? "CMyMutexGuardExplicit" : "CMyMutexGuardScoped";
  void Lock() {
    if (kExplicit) {
      auto guard = std::make_unique<CMyMutexGuard>(&mutex_, false);
      guard->Lock();
      guard->Lock();
      Guards().push_back(std::move(guard));
    } else {
      Guards().push_back(std::make_unique<CMyMutexGuard>(&mutex_, true));
    }
  }
  void Unlock() {
    if (kExplicit) {
      Guards().back()->Unlock();
      Guards().back()->Unlock();
    }
    Guards().pop_back();
  }
  bool TakeAndGiveBack() { return TakeAndGiveBackClassic(mutex_); }

 private:
  static std::vector<std::unique_ptr<CMyMutexGuard>>& Guards() {
    thread_local std::vector<std::unique_ptr<CMyMutexGuard>> guards;
    return guards;
  }

  CMyMutex mutex_;
};

}  // namespace

namespace contract {

using Locks = ::testing::Types<CriticalSectionLock, MutexLock, ClassicMutexLock,
                               ClassicGuardLock<false>, ClassicGuardLock<true>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Locks, LockContract, Locks, NameOf);

using TryLocks = ::testing::Types<CriticalSectionLock, MutexLock>;
INSTANTIATE_TYPED_TEST_SUITE_P(Locks, TryLockContract, TryLocks, NameOf);

}  // namespace contract
