// Critical sections of the POSIX kernel layer: a re-entrant lock in the fixed CRITICAL_SECTION
// storage, made of a futex lock, the owner's thread id and the recursion depth.
#include <atomic>
#include <cstdint>
#include <new>

#include "platform/kernel.h"
#include "platform/posix/futex.h"
#include "platform/posix/thread_id.h"

namespace vesk {
namespace platform {
namespace posix {
namespace {

struct CriticalSectionState {
  FutexLock lock;
  // The holder's id, 0 when free. Only the holder stores its own id, so a thread that reads its
  // own id here holds the lock, whatever ordering the read has.
  std::atomic<std::uint32_t> owner{0};
  std::uint32_t depth = 0;  // touched only by the holder
};

static_assert(sizeof(CriticalSectionState) <= sizeof(CRITICAL_SECTION),
              "the lock fits the fixed storage");
static_assert(alignof(CriticalSectionState) <= alignof(CRITICAL_SECTION),
              "the lock fits the fixed storage's alignment");

CriticalSectionState* StateOf(CRITICAL_SECTION* section) {
  return std::launder(reinterpret_cast<CriticalSectionState*>(section->storage));
}

}  // namespace
}  // namespace posix

namespace backend {

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  new (section->storage) posix::CriticalSectionState();
}

// The state is trivially destructible; clearing it leaves a free lock behind, so a stray use
// after deletion cannot block on a lock nobody will release.
void DeleteCriticalSection(CRITICAL_SECTION* section) {
  new (section->storage) posix::CriticalSectionState();
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
  posix::CriticalSectionState* state = posix::StateOf(section);
  std::uint32_t self = posix::CurrentThreadId();
  if (state->owner.load(std::memory_order_relaxed) == self) {
    ++state->depth;
    return;
  }
  state->lock.Lock();
  state->owner.store(self, std::memory_order_relaxed);
  state->depth = 1;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  posix::CriticalSectionState* state = posix::StateOf(section);
  std::uint32_t self = posix::CurrentThreadId();
  if (state->owner.load(std::memory_order_relaxed) == self) {
    ++state->depth;
    return TRUE;
  }
  if (!state->lock.TryLock()) return FALSE;
  state->owner.store(self, std::memory_order_relaxed);
  state->depth = 1;
  return TRUE;
}

// A leave by a thread that does not hold the lock changes nothing (on Windows it would corrupt
// the lock).
void LeaveCriticalSection(CRITICAL_SECTION* section) {
  posix::CriticalSectionState* state = posix::StateOf(section);
  if (state->owner.load(std::memory_order_relaxed) != posix::CurrentThreadId()) return;
  if (--state->depth != 0) return;
  state->owner.store(0, std::memory_order_relaxed);
  state->lock.Unlock();
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
