// Thread ids keep the lifetime Windows gives them: an id stays unique among the threads whose
// thread object still exists (the thread runs, or a handle to it is open), and naming a thread
// that has ended reaches nobody.
//
// The storm tests start threads until the system gives one of them the system id of a thread that
// has ended while its Thread still holds the handle: Linux hands out a kernel tid again after
// about pid_max thread creations, Windows never while the handle is open. They skip, after their
// checks, when no such reuse happened.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel.h"
#include "vesk/concurrent/event.h"
#include "vesk/concurrent/thread.h"

#if defined(__linux__)
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>

#include "platform/posix/thread_id.h"
#endif

namespace {

namespace vp = vesk::platform;
using vesk::concurrent::Event;
using vesk::concurrent::Thread;

// The id the system itself knows the calling thread by: the kernel tid on Linux.
std::uint32_t SystemThreadId() {
#if defined(__linux__)
  return static_cast<std::uint32_t>(syscall(SYS_gettid));
#else
  return vp::GetCurrentThreadId();
#endif
}

#if defined(__linux__)
std::string OsName(std::uint32_t tid) {
  std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The OS names of every thread of the process.
std::vector<std::string> AllOsNames() {
  std::vector<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return names;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    names.push_back(OsName(static_cast<std::uint32_t>(std::stoul(entry->d_name))));
  }
  closedir(tasks);
  return names;
}

// How many thread creations it may take until Linux hands a tid out again; 0 when that is too
// many for a test.
int CreationsUntilReuse() {
  std::ifstream in("/proc/sys/kernel/pid_max");
  long pid_max = 0;
  in >> pid_max;
  return pid_max > 0 && pid_max <= 65536 ? static_cast<int>(pid_max) + 4096 : 0;
}
#else
// A thread start under Wine costs far more; this short run checks the same facts on fewer threads.
int CreationsUntilReuse() { return 300; }
#endif

// What the storm found, shared by the tests that look at it.
struct Storm {
  bool ran = false;
  int threads = 0;
  bool reused = false;         // a victim had the ended thread's system id
  int equal_outside = 0;       // victims that compared equal to the ended thread
  int equal_inside = 0;        // victims whose Thread() compared equal to it
  std::string victim_os_name;  // the reusing victim's OS name after the ended one was renamed
};

Storm g_storm;
std::uint32_t g_old_system_id = 0;
const Thread* g_old = nullptr;
Event* g_renamed = nullptr;
// 0 while a victim starts, 1 when it does not have the old system id, 2 when it does.
std::atomic<int> g_victim_state{0};
std::atomic<int> g_equal_inside{0};

void RecordOldId() { g_old_system_id = SystemThreadId(); }

void Victim() {
  if (Thread() == *g_old) g_equal_inside.fetch_add(1);
  if (SystemThreadId() != g_old_system_id) {
    g_victim_state = 1;
    return;
  }
  g_victim_state = 2;
  g_renamed->Wait();
#if defined(__linux__)
  g_storm.victim_os_name = OsName(SystemThreadId());
#endif
}

class ThreadIdStorm : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (g_storm.ran) return;
    g_storm.ran = true;
    const int limit = CreationsUntilReuse();
    if (limit == 0) return;
    Thread old(&RecordOldId, "old");
    ASSERT_TRUE(old.Join());
    Event renamed(false, true);
    g_old = &old;
    g_renamed = &renamed;
    for (int i = 0; i < limit && !g_storm.reused; ++i) {
      g_victim_state = 0;
      Thread victim(&Victim, "victim");
      ASSERT_FALSE(victim.IsNull());
      ++g_storm.threads;
      while (g_victim_state == 0) std::this_thread::yield();
      if (victim == old) ++g_storm.equal_outside;
      if (g_victim_state == 2) {
        g_storm.reused = true;
        old.SetThreadName("ghost");  // must not reach the victim
        renamed.Set();
      }
      ASSERT_TRUE(victim.Join());
    }
    g_storm.equal_inside = g_equal_inside.load();
    g_old = nullptr;
    g_renamed = nullptr;
  }
};

// A finished Thread's SetThreadName changes no thread's OS name, also after its id went to another.
TEST_F(ThreadIdStorm, RenamingAFinishedThreadReachesNobody) {
  if (CreationsUntilReuse() == 0) GTEST_SKIP() << "pid_max too large to reach a reused tid";
  if (!g_storm.reused) {
    GTEST_SKIP() << "the system gave no thread the ended thread's id in " << g_storm.threads
                 << " threads";
  }
#if defined(__linux__)
  EXPECT_EQ(g_storm.victim_os_name, "victim");
#endif
}

// A joined Thread compares equal to no later thread, from outside or from inside that thread.
TEST_F(ThreadIdStorm, AJoinedThreadEqualsNoLaterThread) {
  if (CreationsUntilReuse() == 0) GTEST_SKIP() << "pid_max too large to reach a reused tid";
  EXPECT_EQ(g_storm.equal_outside, 0);
  EXPECT_EQ(g_storm.equal_inside, 0);
  if (!g_storm.reused) {
    GTEST_SKIP() << "the system gave no thread the ended thread's id in " << g_storm.threads
                 << " threads";
  }
}

vp::DWORD WINAPI StoreOwnId(vp::LPVOID out) {
  static_cast<std::atomic<vp::DWORD>*>(out)->store(vp::GetCurrentThreadId());
  return 0;
}

// Ids of threads whose handle is still open are never handed out again, however many threads
// start and end meanwhile; no id is 0 or the naming notice's "this thread" value.
TEST(ThreadId, IdsOfThreadsWithOpenHandlesAreNotHandedOutAgain) {
  struct Started {
    vp::HANDLE handle;
    vp::DWORD id;
  };
  auto start = [](std::atomic<vp::DWORD>* seen) {
    Started s{nullptr, 0};
    s.handle = vp::CreateThread(nullptr, 0, &StoreOwnId, seen, 0, &s.id);
    return s;
  };
  std::vector<Started> held;
  std::set<vp::DWORD> held_ids;
  std::atomic<vp::DWORD> seen{0};
  for (int i = 0; i < 8; ++i) {
    Started s = start(&seen);
    ASSERT_NE(s.handle, nullptr);
    ASSERT_EQ(vp::WaitForSingleObject(s.handle, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(seen.load(), s.id) << "CreateThread's id is the thread's own";
    held.push_back(s);
    held_ids.insert(s.id);
  }
  ASSERT_EQ(held_ids.size(), held.size());
#if defined(_WIN32)
  const int churn = 300;
#else
  const int churn = 3000;
#endif
  for (int i = 0; i < churn; ++i) {
    Started s = start(&seen);
    ASSERT_NE(s.handle, nullptr);
    ASSERT_EQ(vp::WaitForSingleObject(s.handle, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(held_ids.count(s.id), 0u) << "an ended thread's id was handed out again";
    EXPECT_NE(s.id, 0u);
    EXPECT_NE(s.id, 0xFFFFFFFFu);
    vp::CloseHandle(s.handle);
  }
  for (const Started& s : held) vp::CloseHandle(s.handle);
}

#if defined(__linux__)
namespace posix = vp::posix;

// The id table itself, without threads: a reserved id is never handed out again while it is
// reserved, also across every generation of the slots around it; ids stay clear of kernel tids.
TEST(ThreadId, ReservedIdsStayUniqueThroughEveryGeneration) {
  const std::uint32_t kept = posix::ReserveThreadId();
  ASSERT_GE(kept, posix::kFirstOwnId);
  // Threads of earlier tests may still be ending and give their slots back meanwhile, so more
  // than one slot can take turns here; each slot's own sequence is exact all the same.
  std::map<std::uint32_t, std::uint32_t> last_generation;  // slot -> generation handed out last
  bool wrapped = false;
  for (int i = 0; i < 6000; ++i) {
    const std::uint32_t id = posix::ReserveThreadId();
    ASSERT_GE(id, posix::kFirstOwnId);
    ASSERT_NE(id, kept);
    ASSERT_NE(id, 0xFFFFFFFFu);
    const std::uint32_t slot = id & (posix::kFirstOwnId - 1);
    const std::uint32_t generation = id / posix::kFirstOwnId;
    ASSERT_GE(generation, 1u);
    ASSERT_LE(generation, 1023u);
    const auto previous = last_generation.find(slot);
    if (previous != last_generation.end()) {
      // A freed slot is taken again with the next of its 1023 generations.
      ASSERT_EQ(generation, previous->second % 1023 + 1) << "slot " << slot;
      wrapped = wrapped || previous->second == 1023;
    }
    last_generation[slot] = generation;
    posix::ReleaseThreadId(id);
  }
  EXPECT_TRUE(wrapped) << last_generation.size() << " slots took turns";
  posix::ReleaseThreadId(kept);
  posix::ReleaseThreadId(kept);  // a released id is released once
}

// Naming an ended thread's id reaches nobody: its slot knows no tid once the procedure returned.
TEST(ThreadId, AFinishedThreadIsNamedByNobody) {
  Thread old(&RecordOldId, "old");
  ASSERT_TRUE(old.Join());
  old.SetThreadName("ghost-by-id");
  for (const std::string& name : AllOsNames()) EXPECT_NE(name, "ghost-by-id");
}

std::atomic<vp::DWORD> g_ran_on{0};

void RecordId() { g_ran_on = vp::GetCurrentThreadId(); }

// Join refuses only the running thread itself: a thread that carries an ended thread's id is not
// that thread (the id is faked here through the id cache).
TEST(ThreadId, JoinFromALaterThreadWithTheSameIdReturnsTrue) {
  Thread ended(&RecordId, "ended");
  ASSERT_TRUE(ended.Join());
  const vp::DWORD id = g_ran_on.load();
  ASSERT_NE(id, 0u);

  int joined = -1;
  std::thread later([&] {
    posix::t_thread_id = id;
    ASSERT_EQ(vp::GetCurrentThreadId(), id);
    joined = ended.Join();
    posix::t_thread_id = 0;
  });
  later.join();
  EXPECT_EQ(joined, 1);
}
#endif

}  // namespace
