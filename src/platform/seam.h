// The fault seam of the internal library (vesk_internal): tests make platform calls fail.
//
// In that library every call of kernel.h and crt.h, and every AllocateCell of cell.h, goes
// through an entry of a table of function pointers (seam::g_kernel_calls, g_crt_calls,
// g_cell_calls). The entries start as wrappers that count the calls of four kinds and fail the
// one a test asks for:
//   kCreateEvent      CreateEventA returns 0
//   kCreateSemaphore  CreateSemaphoreA returns 0
//   kCreateThread     CreateThread and _beginthreadex return 0; no thread starts
//   kAllocateCell     AllocateCell throws std::bad_alloc
// and otherwise call the backend. A test may also put a function of its own into an entry, and
// must put the old one back. The module itself calls the backend directly and has no table.
//
// The counts are atomic, so calls from any thread count; tests arm a fault while no other thread
// makes calls of that kind.
#pragma once

namespace vesk {
namespace platform {
namespace seam {

enum class Fault { kCreateEvent, kCreateSemaphore, kCreateThread, kAllocateCell };
constexpr int kFaultKinds = 4;

// Starts counting the calls of `kind` from 0: the n-th call from now on fails (1: the next one),
// and every call after it too when `persistent` is true. n = 0 lets every call through.
void FailCall(Fault kind, long n, bool persistent = false);

// Calls of `kind` since the last FailCall for it, failed ones included.
long CallCount(Fault kind);

// Calls of `kind` that failed since the last FailCall for it.
long FailedCount(Fault kind);

// Arms FailCall(kind, n, persistent) for its lifetime and lets every call through again after.
class ScopedFault {
 public:
  ScopedFault(Fault kind, long n, bool persistent = false) : kind_(kind) {
    FailCall(kind, n, persistent);
  }
  ~ScopedFault() { FailCall(kind_, 0); }
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;

  // Whether a call has failed since the fault was armed.
  bool Tripped() const { return FailedCount(kind_) > 0; }
  long Calls() const { return CallCount(kind_); }

 private:
  Fault kind_;
};

}  // namespace seam
}  // namespace platform
}  // namespace vesk
