// The calling thread's kernel id (gettid), cached per thread.
#pragma once

#include <cstdint>

namespace vesk {
namespace platform {
namespace posix {

// 0 until the thread first asks. __thread (not thread_local) so no TLS wrapper is involved, and
// initial-exec so that reading it is one load from the thread pointer.
extern __thread std::uint32_t t_thread_id __attribute__((tls_model("initial-exec")));

// Asks the kernel and fills the cache.
std::uint32_t CacheThreadId();

inline std::uint32_t CurrentThreadId() {
  std::uint32_t id = t_thread_id;
  if (__builtin_expect(id == 0, 0)) id = CacheThreadId();
  return id;
}

}  // namespace posix
}  // namespace platform
}  // namespace vesk
