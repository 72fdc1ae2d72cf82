// SharedCount_Base: the count cell is shared by copies and freed with the last of them.
#include "vesk/concurrent/shared_count.h"

#include <atomic>

#include "platform/cell.h"

namespace vesk {
namespace concurrent {

// `count` is the reference count the interface reports. `sharers` counts the objects that
// point at the cell, so destroying or reassigning any of them frees it only when no other
// object still uses it. Both change with sequentially consistent read-modify-writes (a full
// barrier, as InterlockedIncrement/Decrement give); GetRefCount reads `count` atomically. The
// cell has its cache line to itself: the threads that count share it with nothing else, such as
// the object that points at it.
struct SharedCountCell : platform::LineCell {
  std::atomic<Long> count;
  std::atomic<Long> sharers;
};

namespace {

SharedCountCell* Share(SharedCountCell* cell) {
  cell->sharers.fetch_add(1, std::memory_order_relaxed);  // the sharer already holds one
  return cell;
}

void Drop(SharedCountCell* cell) {
  if (cell->sharers.fetch_sub(1, std::memory_order_acq_rel) == 1) delete cell;
}

}  // namespace

SharedCount_Base::SharedCount_Base(Long initial_count) : cell_(new SharedCountCell) {
  cell_->count.store(initial_count, std::memory_order_relaxed);
  cell_->sharers.store(1, std::memory_order_relaxed);
}

SharedCount_Base::SharedCount_Base(const SharedCount_Base& other) : cell_(Share(other.cell_)) {}

SharedCount_Base& SharedCount_Base::operator=(const SharedCount_Base& other) {
  if (cell_ != other.cell_) {
    SharedCountCell* old = cell_;
    cell_ = Share(other.cell_);
    Drop(old);
  }
  return *this;
}

SharedCount_Base::~SharedCount_Base() { Drop(cell_); }

// The count wraps around like the 32-bit Interlocked operations; the arithmetic on the result
// is done unsigned so that it wraps the same way.
Long SharedCount_Base::AddRef() {
  return static_cast<Long>(static_cast<ULong>(cell_->count.fetch_add(1)) + 1u);
}

Long SharedCount_Base::Release() {
  const Long r = static_cast<Long>(static_cast<ULong>(cell_->count.fetch_sub(1)) - 1u);
  if (__builtin_expect(r > 0, 1)) return r;  // the common case saves nothing across a call
  // Dispose may destroy this object and with it the cell: nothing is touched after it.
  Dispose();
  return r;
}

Long SharedCount_Base::GetRefCount() const { return cell_->count.load(); }

}  // namespace concurrent
}  // namespace vesk
