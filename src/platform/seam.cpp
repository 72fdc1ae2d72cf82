// The fault seam's tables and their counting wrappers (see seam.h). Built into the internal
// library only; the module has none of it.
#include "platform/seam.h"

#include <atomic>
#include <new>

#include "platform/cell.h"
#include "platform/crt.h"
#include "platform/kernel.h"

namespace vesk {
namespace platform {
namespace seam {
namespace {

struct Counter {
  std::atomic<long> calls;
  std::atomic<long> failed;
  std::atomic<long> fail_at;  // 0: none fails
  std::atomic<bool> persistent;
};

// Zero-initialised: nothing armed.
Counter g_counters[kFaultKinds];

Counter& CounterOf(Fault kind) { return g_counters[static_cast<int>(kind)]; }

// Counts one call of `kind`; true when it is the one to fail (or one after it, when persistent).
bool Trip(Fault kind) {
  Counter& counter = CounterOf(kind);
  const long n = counter.calls.fetch_add(1) + 1;
  const long at = counter.fail_at.load();
  if (at == 0 || n < at || (n > at && !counter.persistent.load())) return false;
  counter.failed.fetch_add(1);
  return true;
}

constexpr bool SameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The fault kind a call counts for, -1 for calls that never fail here.
constexpr int KindOf(const char* call) {
  return SameName(call, "CreateEventA")       ? static_cast<int>(Fault::kCreateEvent)
         : SameName(call, "CreateSemaphoreA") ? static_cast<int>(Fault::kCreateSemaphore)
         : SameName(call, "CreateThread") || SameName(call, "_beginthreadex")
             ? static_cast<int>(Fault::kCreateThread)
             : -1;
}

// What a failed creation returns: a 0 handle.
template <typename Result>
Result Failed() {
  return Result();
}

#define VESK_SEAM_WRAPPER(result, name, parameters, arguments)     \
  result Seam_##name parameters {                                  \
    constexpr int kind = KindOf(#name);                            \
    if constexpr (kind >= 0) {                                     \
      if (Trip(static_cast<Fault>(kind))) return Failed<result>(); \
    }                                                              \
    return (backend::name)arguments;                               \
  }
VESK_KERNEL_CALLS(VESK_SEAM_WRAPPER)
VESK_OWNED_KERNEL_CALLS(VESK_SEAM_WRAPPER)
VESK_CRT_CALLS(VESK_SEAM_WRAPPER)
#undef VESK_SEAM_WRAPPER

void* SeamAllocateCell(std::size_t size) {
  if (Trip(Fault::kAllocateCell)) throw std::bad_alloc();
  return ::operator new(size);
}

}  // namespace

#define VESK_SEAM_DEFAULT(result, name, parameters, arguments) &Seam_##name,
KernelCalls g_kernel_calls = {VESK_KERNEL_CALLS(VESK_SEAM_DEFAULT)
                                  VESK_OWNED_KERNEL_CALLS(VESK_SEAM_DEFAULT)};
CrtCalls g_crt_calls = {VESK_CRT_CALLS(VESK_SEAM_DEFAULT)};
#undef VESK_SEAM_DEFAULT
CellCalls g_cell_calls = {&SeamAllocateCell};

void FailCall(Fault kind, long n, bool persistent) {
  Counter& counter = CounterOf(kind);
  counter.fail_at.store(0);
  counter.calls.store(0);
  counter.failed.store(0);
  counter.persistent.store(persistent);
  counter.fail_at.store(n < 0 ? 0 : n);
}

long CallCount(Fault kind) { return CounterOf(kind).calls.load(); }

long FailedCount(Fault kind) { return CounterOf(kind).failed.load(); }

}  // namespace seam
}  // namespace platform
}  // namespace vesk
