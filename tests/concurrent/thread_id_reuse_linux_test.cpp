// Thread ids on Linux are kernel thread ids, which the kernel hands out again once a thread has
// ended, even while a Thread object still holds that thread's handle (Windows keeps an id
// reserved as long as a handle to its thread is open). The test gives a new thread the id of an
// ended thread, as the kernel may, through the layer's per-thread id cache.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel.h"
#include "platform/posix/thread_id.h"
#include "vesk/concurrent/thread.h"

namespace {

using vesk::concurrent::Thread;

std::atomic<vesk::platform::DWORD> g_ran_on{0};

void RecordId() { g_ran_on = vesk::platform::GetCurrentThreadId(); }

// A thread that got the id of an ended thread is not that thread: Join does not answer it as a
// self-join.
TEST(ThreadIdReuseLinux, JoinFromALaterThreadWithTheSameIdReturnsTrue) {
  Thread ended(&RecordId, "ended");
  ASSERT_TRUE(ended.Join());
  const vesk::platform::DWORD id = g_ran_on.load();
  ASSERT_NE(id, 0u);

  int joined = -1;
  std::thread later([&] {
    vesk::platform::posix::t_thread_id = id;  // what gettid would give after the id's reuse
    ASSERT_EQ(vesk::platform::GetCurrentThreadId(), id);
    joined = ended.Join();
  });
  later.join();
  EXPECT_EQ(joined, 1);
}

}  // namespace
