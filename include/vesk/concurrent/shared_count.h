// vesk::concurrent::SharedCount_Base: an atomic reference count for objects with many owners.
#pragma once

#include <vesk/config.h>

namespace vesk {
namespace concurrent {

struct SharedCountCell;

// Abstract base that gives an object a reference count any number of threads may raise and
// lower at once. Derived classes implement Dispose, which Release calls on the thread whose
// Release brought the count to 0 or below (each such Release calls it once; the count has no
// lower bound). After Dispose, Release touches neither the object nor the count, so Dispose
// may destroy the object.
//
// Copies share the count: an object made by copy construction or assignment uses its
// source's count cell and sees the same count (copying does not change it). The cell also
// knows how many objects share it and is freed when the last of them is destroyed or assigned
// another cell, so any of them may be destroyed in any order. AddRef and Release may run on
// objects sharing one cell concurrently; copying, assignment and destruction of one object
// must not overlap other operations on that same object.
//
// Failures: without memory for the count cell the counting constructor throws std::bad_alloc and
// leaves nothing behind. Nothing else can fail: copies allocate nothing, and the count has no
// kernel object.
class VESK_API SharedCount_Base {
 public:
  // Any initial value, negative ones included.
  explicit SharedCount_Base(Long initial_count);
  SharedCount_Base(const SharedCount_Base& other);
  // From now on the target shares the source's cell; no count changes.
  SharedCount_Base& operator=(const SharedCount_Base& other);
  virtual ~SharedCount_Base();

  // Called by the Release that brings the count to 0 or below.
  virtual void Dispose() = 0;

  // Adds 1 atomically (full barrier); returns the new count.
  Long AddRef();
  // Subtracts 1 atomically (full barrier); calls Dispose when the new count is 0 or less;
  // returns the new count.
  Long Release();
  // The count at this moment; other threads may change it at any time.
  Long GetRefCount() const;

 private:
  SharedCountCell* cell_;
};

}  // namespace concurrent
}  // namespace vesk
