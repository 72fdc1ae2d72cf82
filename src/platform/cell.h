// Memory for the library's private records: the cells and records that the classes keep behind
// one pointer, the thread starters and the stored thread names.
//
// AllocateCell returns `size` bytes or throws std::bad_alloc; FreeCell releases what it returned.
// A record derived from HeapCell is allocated and released through them by new and delete. Built
// with VESK_FAULT_SEAM, AllocateCell goes through the seam's table (platform/seam.h), so a test
// can make the n-th allocation fail; otherwise it is the global operator new itself.
#pragma once

#include <cstddef>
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

}  // namespace VESK_CALLS_NAMESPACE

}  // namespace platform
}  // namespace vesk
