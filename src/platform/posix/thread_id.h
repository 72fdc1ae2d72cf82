// Thread ids of the POSIX kernel layer.
//
// A thread that the layer starts (CreateThread, _beginthreadex) gets an id of its own, at or above
// kFirstOwnId, from a table of id slots. The id stays reserved while the thread's kernel object
// exists, that is while the thread runs or a handle to it is open, as Windows keeps it; the slot
// knows the thread's kernel tid only while the thread runs, so naming the id reaches that thread
// or, once it has ended, nobody. Linux hands a tid out again as soon as its thread is gone, so the
// tid alone would let an ended thread's id name or equal a later, unrelated thread.
//
// Every other thread of the process (the main thread, threads of pthread_create or std::thread)
// has no kernel object here and no handle, so its kernel tid serves as its id: unique while it
// runs, which is all Windows promises for such a thread. Tids stay below 2^22, the kernel's
// largest pid_max, so the two kinds of id never meet.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {
namespace platform {
namespace posix {

constexpr std::uint32_t kFirstOwnId = 1u << 22;

// The calling thread's id; 0 until the thread first asks or the layer sets it. __thread (not
// thread_local) so no TLS wrapper is involved, and initial-exec so that reading it is one load
// from the thread pointer.
extern __thread std::uint32_t t_thread_id __attribute__((tls_model("initial-exec")));

// Fills the cache of a thread the layer did not start with its kernel tid.
std::uint32_t CacheThreadId();

inline std::uint32_t CurrentThreadId() {
  std::uint32_t id = t_thread_id;
  if (__builtin_expect(id == 0, 0)) id = CacheThreadId();
  return id;
}

// Reserves an id for a thread about to start; 0 when none can be had.
std::uint32_t ReserveThreadId();
// Gives a reserved id back; it may then be handed out again.
void ReleaseThreadId(std::uint32_t id);

// On the started thread, before its procedure runs: the id now names the calling thread, whose
// GetCurrentThreadId it becomes.
void BindThreadId(std::uint32_t id);
// On the started thread, once its procedure has returned: the id names no running thread any
// more (it stays reserved). GetCurrentThreadId falls back to the tid for what the thread still
// runs.
void UnbindThreadId(std::uint32_t id);

// Gives the thread with `id` the OS name `comm` (`length` bytes, at most 15, then a NUL). An own
// id names its thread only while that thread runs; a tid names the thread that has it now.
void NameThreadById(std::uint32_t id, const char* comm, std::size_t length);

}  // namespace posix
}  // namespace platform
}  // namespace vesk
