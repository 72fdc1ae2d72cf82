// The id slots of the POSIX kernel layer's threads (see thread_id.h for the scheme).
//
// An own id is generation << 22 | slot, with the generation cycling through 1..1023, so a slot's
// next thread gets another id value and the value 0xFFFFFFFF (the naming notice's "this thread")
// is never given out. Slots live in chunks allocated on first use and kept for the process; one
// lock guards the table, the tids in it and the naming of a bound id, so a thread cannot end (and
// its tid pass to another thread) while it is being named.
#include "platform/posix/thread_id.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>

#include "platform/posix/futex.h"

namespace vesk {
namespace platform {
namespace posix {

__thread std::uint32_t t_thread_id __attribute__((tls_model("initial-exec")));

std::uint32_t CacheThreadId() {
  t_thread_id = static_cast<std::uint32_t>(syscall(SYS_gettid));
  return t_thread_id;
}

namespace {

constexpr std::uint32_t kSlotBits = 22;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kGenerations = 1023;
constexpr std::uint32_t kChunkBits = 10;
constexpr std::uint32_t kChunkSlots = 1u << kChunkBits;
// The last slot would make id 0xFFFFFFFF in its last generation.
constexpr std::uint32_t kMaxSlots = kSlotMask;
constexpr std::uint32_t kMaxChunks = (kMaxSlots + kChunkSlots - 1) / kChunkSlots;

struct IdSlot {
  std::uint32_t generation;  // of the id handed out last; 0 before the first
  std::uint32_t tid;         // kernel tid while the thread runs, else 0
  std::uint32_t next_free;   // slot + 1 of the next free slot; 0 ends the list
  bool reserved;
};

// All constant-initialised, under g_lock.
FutexLock g_lock;
IdSlot* g_chunks[kMaxChunks];
std::uint32_t g_free_head;    // slot + 1, 0 when the free list is empty
std::uint32_t g_next_unused;  // slots below this have been handed out at least once

IdSlot* SlotAtLocked(std::uint32_t index) {
  IdSlot* chunk = g_chunks[index >> kChunkBits];
  return chunk == nullptr ? nullptr : &chunk[index & (kChunkSlots - 1)];
}

// The slot that `id` names while it is reserved, else null.
IdSlot* ReservedSlotLocked(std::uint32_t id) {
  if (id < kFirstOwnId) return nullptr;
  const std::uint32_t index = id & kSlotMask;
  if (index >= g_next_unused) return nullptr;
  IdSlot* slot = SlotAtLocked(index);
  if (slot == nullptr || !slot->reserved || slot->generation != id >> kSlotBits) return nullptr;
  return slot;
}

void WriteComm(std::uint32_t tid, const char* comm, std::size_t length) {
  char path[64];
  snprintf(path, sizeof(path), "/proc/self/task/%u/comm", static_cast<unsigned>(tid));
  const int file = open(path, O_WRONLY | O_CLOEXEC);
  if (file < 0) return;
  const ssize_t written = write(file, comm, length);
  (void)written;
  close(file);
}

}  // namespace

std::uint32_t ReserveThreadId() {
  FutexLockGuard guard(g_lock);
  std::uint32_t index = 0;
  if (g_free_head != 0) {
    index = g_free_head - 1;
    g_free_head = SlotAtLocked(index)->next_free;
  } else {
    if (g_next_unused >= kMaxSlots) return 0;
    index = g_next_unused;
    IdSlot*& chunk = g_chunks[index >> kChunkBits];
    if (chunk == nullptr) {
      chunk = new (std::nothrow) IdSlot[kChunkSlots]();
      if (chunk == nullptr) return 0;
    }
    ++g_next_unused;
  }
  IdSlot* slot = SlotAtLocked(index);
  slot->generation = slot->generation % kGenerations + 1;
  slot->tid = 0;
  slot->next_free = 0;
  slot->reserved = true;
  return slot->generation << kSlotBits | index;
}

void ReleaseThreadId(std::uint32_t id) {
  FutexLockGuard guard(g_lock);
  IdSlot* slot = ReservedSlotLocked(id);
  if (slot == nullptr) return;
  slot->reserved = false;
  slot->tid = 0;
  slot->next_free = g_free_head;
  g_free_head = (id & kSlotMask) + 1;
}

void BindThreadId(std::uint32_t id) {
  const auto tid = static_cast<std::uint32_t>(syscall(SYS_gettid));
  {
    FutexLockGuard guard(g_lock);
    IdSlot* slot = ReservedSlotLocked(id);
    if (slot != nullptr) slot->tid = tid;
  }
  t_thread_id = id;
}

void UnbindThreadId(std::uint32_t id) {
  {
    FutexLockGuard guard(g_lock);
    IdSlot* slot = ReservedSlotLocked(id);
    if (slot != nullptr) slot->tid = 0;
  }
  t_thread_id = 0;
}

void NameThreadById(std::uint32_t id, const char* comm, std::size_t length) {
  if (id == 0) return;
  if (id < kFirstOwnId) {
    WriteComm(id, comm, length);
    return;
  }
  FutexLockGuard guard(g_lock);
  IdSlot* slot = ReservedSlotLocked(id);
  if (slot != nullptr && slot->tid != 0) WriteComm(slot->tid, comm, length);
}

}  // namespace posix
}  // namespace platform
}  // namespace vesk
