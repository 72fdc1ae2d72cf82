// Handle table of the POSIX kernel layer (see handle_table.h for the scheme).
#include "platform/posix/handle_table.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "platform/posix/futex.h"

namespace vesk {
namespace platform {
namespace posix {
namespace {

constexpr std::uint32_t kChunkBits = 10;
constexpr std::uint32_t kChunkSlots = 1u << kChunkBits;
constexpr std::uint32_t kMaxChunks = 4096;  // about four million handles at once
constexpr std::uint32_t kMaxSlots = kChunkSlots * kMaxChunks;

// Slot state word: generation in bits 0..31, the open flag in bit 32, references above.
constexpr std::uint64_t kGenerationMask = 0xFFFFFFFFull;
constexpr std::uint64_t kOpen = 1ull << 32;
constexpr std::uint64_t kRefOne = 1ull << 33;

struct Slot {
  std::atomic<std::uint64_t> state;
  // Written under the table lock before the handle is published by a release store of state,
  // read only through a reference taken with an acquiring exchange of state.
  KernelObject* object;
  std::uint32_t next_free;  // slot + 1 of the next free slot, under the table lock
};

// All constant-initialised; chunks are allocated on first use and kept for the process. The
// chunk pointers are plain pointers accessed with atomic builtins: an array of std::atomic would
// get a (do-nothing) dynamic initialiser from some compilers at -O0.
Slot* g_chunks[kMaxChunks];
FutexLock g_table_lock;
std::uint32_t g_free_head;    // slot + 1, 0 when the free list is empty
std::uint32_t g_next_unused;  // slots below this have been handed out at least once

Slot* SlotAt(std::uint32_t index) {
  Slot* chunk = __atomic_load_n(&g_chunks[index >> kChunkBits], __ATOMIC_ACQUIRE);
  return chunk == nullptr ? nullptr : &chunk[index & (kChunkSlots - 1)];
}

HANDLE MakeHandle(std::uint32_t index, std::uint32_t generation) {
  std::uintptr_t value = (static_cast<std::uintptr_t>(generation) << 32) |
                         (static_cast<std::uintptr_t>(index + 1) << 2);
  return reinterpret_cast<HANDLE>(value);
}

// Splits a handle value into slot index and generation; false for values that no handle has.
bool DecodeHandle(HANDLE handle, std::uint32_t* index, std::uint32_t* generation) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
  if ((value & 3u) != 0) return false;
  std::uint64_t wide = value;
  std::uint64_t high = wide >> 32;
  std::uint32_t low = static_cast<std::uint32_t>(wide & 0xFFFFFFFFu) >> 2;
  if (high == 0 || low == 0 || low > kMaxSlots) return false;
  *index = low - 1;
  *generation = static_cast<std::uint32_t>(high);
  return true;
}

// Takes a free slot under the table lock; returns false when the table is full or a chunk
// cannot be allocated.
bool TakeSlotLocked(std::uint32_t* index) {
  if (g_free_head != 0) {
    *index = g_free_head - 1;
    g_free_head = SlotAt(*index)->next_free;
    return true;
  }
  if (g_next_unused >= kMaxSlots) return false;
  std::uint32_t chunk = g_next_unused >> kChunkBits;
  if (__atomic_load_n(&g_chunks[chunk], __ATOMIC_RELAXED) == nullptr) {
    Slot* slots = new (std::nothrow) Slot[kChunkSlots];
    if (slots == nullptr) return false;
    for (std::uint32_t i = 0; i < kChunkSlots; ++i) {
      slots[i].state.store(0, std::memory_order_relaxed);
      slots[i].object = nullptr;
      slots[i].next_free = 0;
    }
    __atomic_store_n(&g_chunks[chunk], slots, __ATOMIC_RELEASE);
  }
  *index = g_next_unused++;
  return true;
}

// Destroys the object of a slot whose handle is closed and whose last reference is gone, and
// returns the slot to the free list with a new generation.
void FreeSlot(std::uint32_t index) {
  Slot* slot = SlotAt(index);
  delete slot->object;
  FutexLockGuard guard(g_table_lock);
  std::uint32_t generation =
      static_cast<std::uint32_t>(slot->state.load(std::memory_order_relaxed) & kGenerationMask);
  ++generation;
  if (generation == 0) generation = 1;
  slot->object = nullptr;
  slot->state.store(generation, std::memory_order_relaxed);
  slot->next_free = g_free_head;
  g_free_head = index + 1;
}

void DropReference(std::uint32_t index) {
  Slot* slot = SlotAt(index);
  std::uint64_t before = slot->state.fetch_sub(kRefOne, std::memory_order_acq_rel);
  std::uint64_t after = before - kRefOne;
  if ((after & ~kGenerationMask) == 0) FreeSlot(index);
}

}  // namespace

ObjectRef& ObjectRef::operator=(ObjectRef&& other) noexcept {
  if (this != &other) {
    Reset();
    object_ = other.object_;
    slot_ = other.slot_;
    other.object_ = nullptr;
  }
  return *this;
}

void ObjectRef::Reset() {
  if (object_ != nullptr) {
    object_ = nullptr;
    DropReference(slot_);
  }
}

HANDLE InsertObject(KernelObject* object, int extra_refs, ObjectRef* refs) {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  {
    FutexLockGuard guard(g_table_lock);
    if (!TakeSlotLocked(&index)) {
      delete object;
      return nullptr;
    }
    Slot* slot = SlotAt(index);
    generation =
        static_cast<std::uint32_t>(slot->state.load(std::memory_order_relaxed) & kGenerationMask);
    if (generation == 0) generation = 1;
    slot->object = object;
    slot->next_free = 0;
    object->handle_ = MakeHandle(index, generation);
    object->slot_ = index;
    slot->state.store(generation | kOpen | static_cast<std::uint64_t>(extra_refs) * kRefOne,
                      std::memory_order_release);
  }
  for (int i = 0; i < extra_refs; ++i) refs[i] = ObjectRef(object, index);
  return MakeHandle(index, generation);
}

ObjectRef LookupHandle(HANDLE handle) {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  if (!DecodeHandle(handle, &index, &generation)) return ObjectRef();
  Slot* slot = SlotAt(index);
  if (slot == nullptr) return ObjectRef();
  std::uint64_t state = slot->state.load(std::memory_order_relaxed);
  for (;;) {
    if ((state & kGenerationMask) != generation || (state & kOpen) == 0) return ObjectRef();
    if (slot->state.compare_exchange_weak(state, state + kRefOne, std::memory_order_acquire,
                                          std::memory_order_relaxed)) {
      return ObjectRef(slot->object, index);
    }
  }
}

ObjectRef LookupHandle(HANDLE handle, ObjectType type) {
  ObjectRef ref = LookupHandle(handle);
  if (ref && ref.get()->type() != type) ref.Reset();
  return ref;
}

void DropObjectReference(KernelObject* object) {
  if (object != nullptr) DropReference(object->slot_);
}

bool CloseTableHandle(HANDLE handle) {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  if (!DecodeHandle(handle, &index, &generation)) return false;
  Slot* slot = SlotAt(index);
  if (slot == nullptr) return false;
  std::uint64_t state = slot->state.load(std::memory_order_relaxed);
  for (;;) {
    if ((state & kGenerationMask) != generation || (state & kOpen) == 0) return false;
    if (slot->state.compare_exchange_weak(state, state & ~kOpen, std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {
      break;
    }
  }
  if ((state & ~(kGenerationMask | kOpen)) == 0) FreeSlot(index);
  return true;
}

}  // namespace posix
}  // namespace platform
}  // namespace vesk
