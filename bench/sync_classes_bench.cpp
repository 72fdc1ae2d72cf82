// Synchronisation classes and threads against their standard-library peers:
//   Mutex lock/unlock                   vs std::recursive_mutex
//   MultipleEvent Set+IsSet+Reset       vs a std::mutex-guarded word with a condition variable
//   SharedCount_Base AddRef+Release     vs std::shared_ptr copy+destroy (1 and 8 threads)
//   Thread create+join                  vs std::thread
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "vesk/concurrent/multiple_event.h"
#include "vesk/concurrent/mutex.h"
#include "vesk/concurrent/shared_count.h"
#include "vesk/concurrent/thread.h"

namespace {

using vesk::concurrent::MultipleEvent;
using vesk::concurrent::Mutex;
using vesk::concurrent::SharedCount_Base;
using vesk::concurrent::Thread;

void BM_MutexLockUnlock(benchmark::State& state) {
  Mutex m;
  for (auto _ : state) {
    m.Lock();
    m.Unlock();
  }
}
BENCHMARK(BM_MutexLockUnlock);

void BM_StdRecursiveMutexLockUnlock(benchmark::State& state) {
  std::recursive_mutex m;
  for (auto _ : state) {
    m.lock();
    m.unlock();
  }
}
BENCHMARK(BM_StdRecursiveMutexLockUnlock);

void BM_MultipleEventSetIsSetReset(benchmark::State& state) {
  MultipleEvent e;
  for (auto _ : state) {
    e.Set(5);
    benchmark::DoNotOptimize(e.IsSet(5));
    e.Reset(5);
  }
}
BENCHMARK(BM_MultipleEventSetIsSetReset);

// The peer: the same 32 flags as a word under a std::mutex, with a condition variable that
// waiters would wait on (notified on every Set, as the event is set on every Set).
class CondvarFlags {
 public:
  void Set(int index) {
    std::lock_guard<std::mutex> lock(m_);
    word_ |= 1u << index;
    cv_.notify_all();
  }
  void Reset(int index) {
    std::lock_guard<std::mutex> lock(m_);
    word_ &= ~(1u << index);
  }
  bool IsSet(int index) {
    std::lock_guard<std::mutex> lock(m_);
    return (word_ & (1u << index)) != 0;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  unsigned word_ = 0;
};

void BM_CondvarFlagsSetIsSetReset(benchmark::State& state) {
  CondvarFlags e;
  for (auto _ : state) {
    e.Set(5);
    benchmark::DoNotOptimize(e.IsSet(5));
    e.Reset(5);
  }
}
BENCHMARK(BM_CondvarFlagsSetIsSetReset);

class Counted : public SharedCount_Base {
 public:
  Counted() : SharedCount_Base(1) {}
  void Dispose() override {}
};

// One object shared by every benchmark thread, as owners on several threads share it.
Counted* g_counted = nullptr;
std::shared_ptr<int>* g_shared = nullptr;

void BM_SharedCountAddRefRelease(benchmark::State& state) {
  if (state.thread_index() == 0) g_counted = new Counted;
  for (auto _ : state) {
    g_counted->AddRef();
    benchmark::DoNotOptimize(g_counted->Release());
  }
  if (state.thread_index() == 0) {
    delete g_counted;
    g_counted = nullptr;
  }
}
BENCHMARK(BM_SharedCountAddRefRelease)->Threads(1)->Threads(8);

void BM_SharedPtrCopyDestroy(benchmark::State& state) {
  if (state.thread_index() == 0) g_shared = new std::shared_ptr<int>(new int(1));
  for (auto _ : state) {
    std::shared_ptr<int> copy(*g_shared);
    benchmark::DoNotOptimize(copy);
  }
  if (state.thread_index() == 0) {
    delete g_shared;
    g_shared = nullptr;
  }
}
BENCHMARK(BM_SharedPtrCopyDestroy)->Threads(1)->Threads(8);

void Nothing() {}

void BM_ThreadCreateJoin(benchmark::State& state) {
  for (auto _ : state) {
    Thread t(&Nothing, "bench");
    t.Join();
  }
}
BENCHMARK(BM_ThreadCreateJoin)->UseRealTime();

void BM_StdThreadCreateJoin(benchmark::State& state) {
  for (auto _ : state) {
    std::thread t(&Nothing);
    t.join();
  }
}
BENCHMARK(BM_StdThreadCreateJoin)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The C++ runtime uses plain increments for shared_ptr while the process has never had a
  // second thread; start one first so that the peer counts atomically, as it must in any
  // program where several threads could share the pointer.
  std::thread([] {}).join();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
