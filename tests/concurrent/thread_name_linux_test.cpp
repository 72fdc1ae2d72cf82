// Thread names reach the operating system on Linux: /proc/self/task/<tid>/comm.
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "vesk/concurrent/thread.h"

namespace {

using vesk::concurrent::Thread;

std::string Comm(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string line;
  std::getline(in, line);
  return line;
}

long Tid() { return static_cast<long>(syscall(SYS_gettid)); }

class CommReader : public vesk::concurrent::IRunable {
 public:
  void Run() override {
    tid = Tid();
    at_start = Comm(tid);
    started = true;
    while (!renamed) usleep(1000);
    after_rename = Comm(tid);
  }
  std::atomic<long> tid{0};
  std::atomic<bool> started{false};
  std::atomic<bool> renamed{false};
  std::string at_start, after_rename;
};

TEST(ThreadNameLinux, StartedAndRenamedThreadsShowTheirNames) {
  struct Case {
    const char* name;
    const char* rename;
    const char* comm_at_start;
    const char* comm_after;
  };
  const Case cases[] = {
      {"short", "other", "short", "other"},
      {"exactly15-bytes", "sixteen-bytes-xx", "exactly15-bytes", "sixteen-bytes-x"},
      {"a-much-longer-thread-name", "r", "a-much-longer-t", "r"},
      // The OS name ends before a character it cannot hold whole.
      {"fourteen-bytes\xC3\xA9", "thirteen-byte\xE2\x82\xAC", "fourteen-bytes", "thirteen-byte"},
  };
  for (const Case& c : cases) {
    CommReader reader;
    Thread t(&reader, c.name);
    while (!reader.started) usleep(1000);
    t.SetThreadName(c.rename);
    reader.renamed = true;
    ASSERT_TRUE(t.Join());
    EXPECT_EQ(reader.at_start, c.comm_at_start);
    EXPECT_EQ(reader.after_rename, c.comm_after);
  }
}

TEST(ThreadNameLinux, DefaultThreadNamesTheCallingThread) {
  const std::string before = Comm(Tid());
  Thread here;
  here.SetThreadName("vesk-main-name-x");
  EXPECT_EQ(Comm(Tid()), "vesk-main-name-");
  here.SetThreadName(before.c_str());
  EXPECT_EQ(Comm(Tid()), before);
}

}  // namespace
