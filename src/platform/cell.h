// Memory for the library's private records: the cells and records that the classes keep behind
// one pointer, the thread starters and the stored thread names.
//
// AllocateCell returns `size` bytes or throws std::bad_alloc; FreeCell releases what it returned.
// A record derived from HeapCell is allocated and released through them by new and delete; one
// derived from LineCell the same way, on cache lines of its own (for a record that threads
// write at once, so that its line is not shared with unrelated data). Built
// with VESK_FAULT_SEAM, AllocateCell goes through the seam's table (platform/seam.h), so a test
// can make the n-th allocation fail; otherwise it is the global operator new itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/calls.h"

namespace vesk {
namespace platform {

namespace seam {
struct CellCalls {
  void* (*AllocateCell)(std::size_t size);
};
extern CellCalls g_cell_calls;
}  // namespace seam

inline namespace VESK_CALLS_NAMESPACE {

#if defined(VESK_FAULT_SEAM)
inline void* AllocateCell(std::size_t size) { return seam::g_cell_calls.AllocateCell(size); }
#else
inline void* AllocateCell(std::size_t size) { return ::operator new(size); }
#endif

inline void FreeCell(void* cell) noexcept { ::operator delete(cell); }

// Base of a private record: `new Record` allocates through AllocateCell, `delete` releases
// through FreeCell. Empty, so it adds nothing to the record's size.
struct HeapCell {
  static void* operator new(std::size_t size) { return AllocateCell(size); }
  static void operator delete(void* cell) noexcept { FreeCell(cell); }
};

// The unit of memory that processors keep coherent.
constexpr std::size_t kCacheLine = 64;

// Base of a private record that starts a cache line and fills whole lines: `new Record` takes
// one line more than the record through AllocateCell, returns the first line boundary inside
// it and keeps the block's address in the word before that boundary for `delete`.
struct alignas(kCacheLine) LineCell {
  static void* operator new(std::size_t size, std::align_val_t alignment) {
    const auto line = static_cast<std::size_t>(alignment);
    auto* block = static_cast<unsigned char*>(AllocateCell(size + line));
    // The block is aligned for any fundamental type, so the boundary leaves room for a pointer.
    const std::size_t skip = line - reinterpret_cast<std::uintptr_t>(block) % line;
    unsigned char* cell = block + skip;
    reinterpret_cast<void**>(cell)[-1] = block;
    return cell;
  }
  static void operator delete(void* cell, std::align_val_t) noexcept {
    FreeCell(static_cast<void**>(cell)[-1]);
  }
};

}  // namespace VESK_CALLS_NAMESPACE

}  // namespace platform
}  // namespace vesk
