// Critical sections of the POSIX kernel layer: a re-entrant lock in the fixed CRITICAL_SECTION
// storage, made of one 64-bit lock word and the recursion depth.
//
// The word packs the holder's thread id (low half, 0 when free) and, in its high half, whether
// threads sleep on the lock. Taking the lock is one compare-exchange that writes the holder's
// id, leaving it one compare-exchange back to 0, so the holder writes nothing else while it
// holds the lock on a first entry. Threads that find the lock taken (after kYields looks that
// only read) mark the high half and sleep on it with a futex; the leave that finds
// the mark wakes one of them, which takes the lock again with the mark set (other sleepers may
// be left). The depth counts the entries beyond the first; only the holder writes it, and only
// when it enters again or leaves a level it entered again.
#include <sched.h>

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

constexpr std::uint64_t kOwnerMask = 0xFFFFFFFFu;
constexpr std::uint64_t kSleepers = std::uint64_t{1} << 32;

// Looks at a held lock, each after giving up the processor, before marking it and going to
// sleep. Measured on 2 and 8 threads contending on 6 processors, 30 and 38 ns a round when a
// waiter sleeps at once: polls between pause instructions (4 to 256 of them) make the rounds 1.1
// to 2 times slower, as the poller takes the line from the holder, and pause back-off (6 or 10
// doubling waits) evens at best. A waiter that yields instead neither takes the line nor turns
// the holder's leave into a wake-up: 13 and 32 ns with 1 yield, 9 to 12 and 15 to 25 ns with 4
// to 16, 12 and 16 ns with 64; with a busy loop on every processor besides, 19 and 23 ns at
// once, 9 to 10 and 8 to 10 ns with 4 to 64 yields. More looks would keep the waiter for a lock
// held long awake for longer.
constexpr int kYields = 16;

struct CriticalSectionState {
  // Only the holder stores its own id here, so a thread that reads its own id holds the lock,
  // whatever ordering the read has.
  std::atomic<std::uint64_t> word{0};
  // Entries beyond the first; written only by the holder, read by callers of Leave.
  std::atomic<std::uint32_t> extra_depth{0};

  // Leaves the lock that the holder holds with the mark: nothing else changes the word now, as
  // only the holder clears the mark.
  __attribute__((noinline)) void LeaveMarked() {
    word.store(0, std::memory_order_release);
    FutexWakeAt(SleepWord(), 1);
  }

  // The high half of the word, on which sleepers wait.
  void* SleepWord() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return reinterpret_cast<std::uint32_t*>(&word);
#else
    return reinterpret_cast<std::uint32_t*>(&word) + 1;
#endif
  }

  // On failure `expected` becomes the word seen.
  bool TryTake(std::uint64_t& expected, std::uint64_t desired) {
    return word.compare_exchange_strong(expected, desired, std::memory_order_acquire,
                                        std::memory_order_relaxed);
  }

  // `seen` is the word that the caller found held. Out of line, as is the wake below, so that
  // taking and leaving a free lock save no registers.
  __attribute__((noinline)) void LockSlow(std::uint32_t self, std::uint64_t seen) {
    // Looks that only read. A free word is 0, without the mark, so a look takes it the way a
    // first entry does; a thread that sees the mark queues behind the sleepers at once.
    for (int look = 0; look < kYields && (seen & kSleepers) == 0; ++look) {
      sched_yield();
      seen = word.load(std::memory_order_relaxed);
      if (seen == 0 && TryTake(seen, self)) return;
    }
    for (;;) {
      if (seen == 0) {
        // Woken or just freed: take it with the mark, for the sleepers that may be left.
        if (TryTake(seen, self | kSleepers)) return;
        continue;
      }
      if ((seen & kSleepers) == 0 &&
          !word.compare_exchange_strong(seen, seen | kSleepers, std::memory_order_relaxed,
                                        std::memory_order_relaxed)) {
        continue;
      }
      // Sleeps while the mark is there; a leave clears it before it wakes anybody.
      FutexWaitAt(SleepWord(), 1, nullptr);
      // Most often the leave has freed the word: one compare-exchange takes it, or fetches the
      // word in a writable state for the mark.
      seen = 0;
    }
  }
};

static_assert(sizeof(CriticalSectionState) <= sizeof(CRITICAL_SECTION),
              "the lock fits the fixed storage");
static_assert(alignof(CriticalSectionState) <= alignof(CRITICAL_SECTION),
              "the lock fits the fixed storage's alignment");
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the lock word is one atomic");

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

// The compare-exchange comes first: on a lock that others contend for, a read before it would
// fetch the line once to read it and again to write it.
void EnterCriticalSection(CRITICAL_SECTION* section) {
  posix::CriticalSectionState* state = posix::StateOf(section);
  const std::uint32_t self = posix::CurrentThreadId();
  std::uint64_t seen = 0;
  if (state->TryTake(seen, self)) return;
  if ((seen & posix::kOwnerMask) == self) {
    state->extra_depth.store(state->extra_depth.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
    return;
  }
  state->LockSlow(self, seen);
}

// Never writes a lock that another thread holds.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  posix::CriticalSectionState* state = posix::StateOf(section);
  const std::uint32_t self = posix::CurrentThreadId();
  const std::uint64_t seen = state->word.load(std::memory_order_relaxed);
  if ((seen & posix::kOwnerMask) == self) {
    state->extra_depth.store(state->extra_depth.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
    return TRUE;
  }
  std::uint64_t expected = 0;
  return seen == 0 && state->TryTake(expected, self) ? TRUE : FALSE;
}

// A leave by a thread that does not hold the lock changes nothing (on Windows it would corrupt
// the lock). The last level is one compare-exchange from the holder's id to 0: a caller that
// does not hold the lock fails it, and one that holds it with sleepers marked learns so.
void LeaveCriticalSection(CRITICAL_SECTION* section) {
  posix::CriticalSectionState* state = posix::StateOf(section);
  const std::uint32_t self = posix::CurrentThreadId();
  // Exact for the holder, the only thread that writes it; any other caller is refused below.
  const std::uint32_t extra = state->extra_depth.load(std::memory_order_relaxed);
  if (extra != 0) {
    if ((state->word.load(std::memory_order_relaxed) & posix::kOwnerMask) != self) return;
    state->extra_depth.store(extra - 1, std::memory_order_relaxed);
    return;
  }
  std::uint64_t seen = self;
  if (state->word.compare_exchange_strong(seen, 0, std::memory_order_release,
                                          std::memory_order_relaxed)) {
    return;
  }
  if ((seen & posix::kOwnerMask) != self) return;
  state->LeaveMarked();
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
