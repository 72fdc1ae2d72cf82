// Thread: starters, Join, IsNull, comparison and Sleep.
#include "vesk/concurrent/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using vesk::concurrent::IRunable;
using vesk::concurrent::Thread;

std::atomic<int> g_function_runs{0};
std::atomic<bool> g_function_on_other_thread{false};
std::thread::id g_test_thread;

void CountingFunction() {
  g_function_on_other_thread = std::this_thread::get_id() != g_test_thread;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  g_function_runs.fetch_add(1);
}

TEST(Thread, RunsFunctionOnceOnAnotherThread) {
  g_test_thread = std::this_thread::get_id();
  g_function_runs = 0;
  Thread t(&CountingFunction, "function");
  EXPECT_FALSE(t.IsNull());
  EXPECT_TRUE(t.Join());
  EXPECT_EQ(g_function_runs.load(), 1);
  EXPECT_TRUE(g_function_on_other_thread.load());
  EXPECT_TRUE(t.Join()) << "second Join returns at once";
  EXPECT_FALSE(t.IsNull()) << "stays false after the thread has ended";
  EXPECT_EQ(g_function_runs.load(), 1);
}

class CountingRunable : public IRunable {
 public:
  void Run() override {
    thread = std::this_thread::get_id();
    runs.fetch_add(1);
  }
  std::atomic<int> runs{0};
  std::thread::id thread;
};

TEST(Thread, RunsRunableOnceOnAnotherThread) {
  CountingRunable r;
  {
    Thread t(&r, nullptr);
    EXPECT_TRUE(t.Join());
  }
  EXPECT_EQ(r.runs.load(), 1);
  EXPECT_NE(r.thread, std::this_thread::get_id());
}

// Objects that started nothing: a null runable, a null function, and the default one.
TEST(Thread, NullStartersStartNothing) {
  Thread null_runable(static_cast<IRunable*>(nullptr), "none");
  Thread null_function(static_cast<void (*)()>(nullptr), "none");
  Thread here;
  for (Thread* t : {&null_runable, &null_function, &here}) {
    EXPECT_TRUE(t->IsNull());
    EXPECT_TRUE(t->Join());
    EXPECT_TRUE(t->Join());
  }
  // Both started nothing and have thread id 0.
  EXPECT_TRUE(null_runable == null_function);
  EXPECT_FALSE(null_runable != null_function);
  // The default object stands for this thread.
  EXPECT_TRUE(here != null_runable);
  EXPECT_FALSE(here == null_function);
}

TEST(Thread, DefaultObjectsCompareByConstructingThread) {
  Thread a;
  Thread b;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  std::unique_ptr<Thread> elsewhere;
  std::thread other([&] { elsewhere.reset(new Thread); });
  other.join();
  EXPECT_TRUE(a != *elsewhere);
  EXPECT_FALSE(a == *elsewhere);
  EXPECT_TRUE(elsewhere->IsNull());
  EXPECT_TRUE(elsewhere->Join());
}

// A runable that inspects its own Thread from inside the thread. The Thread is the last
// member, so the results exist before the thread starts; it is used at once, before the
// constructor has returned on the creating thread.
class SelfInspecting : public IRunable {
 public:
  explicit SelfInspecting(const Thread* creator) : creator_(creator), thread(this, "inspect") {}
  void Run() override {
    self_join = thread.Join();
    self_null = thread.IsNull();
    Thread here;
    equals_here = thread == here && !(thread != here);
    here_is_creator = here == *creator_;
  }
  int self_join = -1;
  int self_null = -1;
  int equals_here = -1;
  int here_is_creator = -1;

 private:
  const Thread* creator_;

 public:
  Thread thread;
};

TEST(Thread, JoinAndComparisonFromInsideTheThread) {
  Thread creator;
  SelfInspecting s(&creator);
  EXPECT_TRUE(s.thread.Join());
  EXPECT_EQ(s.self_join, 0) << "a thread cannot join itself";
  EXPECT_EQ(s.self_null, 0);
  EXPECT_EQ(s.equals_here, 1);
  EXPECT_EQ(s.here_is_creator, 0);
  EXPECT_TRUE(s.thread != creator);
  EXPECT_TRUE(s.thread.Join());
}

class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

class GatedRunable : public IRunable {
 public:
  void Run() override {
    gate.Pass();
    finished = true;
  }
  Gate gate;
  std::atomic<bool> finished{false};
};

TEST(Thread, SeveralThreadsWaitInJoinTogether) {
  GatedRunable r;
  Thread t(&r, "gated");
  std::atomic<int> joined{0};
  std::vector<std::thread> joiners;
  for (int i = 0; i < 4; ++i) {
    joiners.emplace_back([&] {
      if (t.Join() && r.finished) joined.fetch_add(1);
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(joined.load(), 0);
  r.gate.Open();
  for (auto& j : joiners) j.join();
  EXPECT_EQ(joined.load(), 4);
  EXPECT_TRUE(t.Join());
}

TEST(Thread, Sleep) {
  Thread::Sleep(0);
  const auto start = std::chrono::steady_clock::now();
  Thread::Sleep(50);
  // Windows may end a sleep up to one timer tick (~16 ms) early.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(34));
}

// Dozens of threads at once: each names itself, inspects its own object, compares every other
// running thread's object and joins some of them while the test thread renames them all.
class Latch {
 public:
  explicit Latch(int count) : count_(count) {}
  void CountDownAndWait() {
    std::unique_lock<std::mutex> lock(m_);
    if (--count_ == 0) cv_.notify_all();
    cv_.wait(lock, [&] { return count_ <= 0; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int count_;
};

struct StressShared {
  static constexpr int kWorkers = 40;
  Gate go;  // opened once every worker's Thread is constructed
  Latch compared{kWorkers};
  std::unique_ptr<class StressWorker> workers[kWorkers];
  Thread test_thread;
};

class StressWorker : public IRunable {
 public:
  StressWorker(StressShared* shared, int index)
      : shared_(shared), index_(index), thread(this, ("worker-" + std::to_string(index)).c_str()) {}

  void Run() override {
    Thread me;
    me.SetThreadName(("self-" + std::to_string(index_)).c_str());
    if (thread.Join() || me != thread || me == shared_->test_thread) failures.fetch_add(1);
    shared_->go.Pass();
    for (int j = 0; j < StressShared::kWorkers; ++j) {
      const Thread& other = shared_->workers[j]->thread;
      const bool same = other == thread;
      if (same != (j == index_) || same == (other != thread)) failures.fetch_add(1);
    }
    shared_->compared.CountDownAndWait();
    // Chains of joins: each worker joins its predecessor, and every fourth one worker 0.
    if (index_ > 0 && !shared_->workers[index_ - 1]->thread.Join()) failures.fetch_add(1);
    if (index_ % 4 == 0 && index_ > 0 && !shared_->workers[0]->thread.Join()) {
      failures.fetch_add(1);
    }
  }

  std::atomic<int> failures{0};

 private:
  StressShared* shared_;
  int index_;

 public:
  Thread thread;
};

TEST(Thread, StressNameJoinCompare) {
  StressShared shared;
  for (int i = 0; i < StressShared::kWorkers; ++i) {
    shared.workers[i].reset(new StressWorker(&shared, i));
  }
  const std::string long_name(99, 'n'), too_long(100, 'x');
  for (int i = 0; i < StressShared::kWorkers; ++i) {
    Thread& t = shared.workers[i]->thread;
    EXPECT_FALSE(t.IsNull());
    t.SetThreadName(i % 3 == 0 ? long_name.c_str() : i % 3 == 1 ? too_long.c_str() : nullptr);
  }
  shared.go.Open();
  for (int i = StressShared::kWorkers - 1; i >= 0; --i) {
    EXPECT_TRUE(shared.workers[i]->thread.Join());
    EXPECT_TRUE(shared.workers[i]->thread.Join());
  }
  for (auto& w : shared.workers) EXPECT_EQ(w->failures.load(), 0);
}

}  // namespace
