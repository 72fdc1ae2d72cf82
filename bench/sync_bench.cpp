// Synchronisation: the kernel layer's critical section beside a recursive pthread mutex and
// std::recursive_mutex (uncontended, and handed between 2 to 8 threads), and Event set/wait
// ping-pong between two threads beside a std::mutex + std::condition_variable pair.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "pingpong_flags.h"
#include "platform/kernel.h"
#include "vesk/concurrent/event.h"

namespace {

namespace vp = vesk::platform;

// --- re-entrant locks -----------------------------------------------------------------------

class CriticalSectionLock {
 public:
  CriticalSectionLock() { vp::InitializeCriticalSection(&section_); }
  ~CriticalSectionLock() { vp::DeleteCriticalSection(&section_); }
  void lock() { vp::EnterCriticalSection(&section_); }
  void unlock() { vp::LeaveCriticalSection(&section_); }

 private:
  vp::CRITICAL_SECTION section_;
};

class PthreadRecursiveLock {
 public:
  PthreadRecursiveLock() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~PthreadRecursiveLock() { pthread_mutex_destroy(&mutex_); }
  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

using StdRecursiveLock = std::recursive_mutex;

template <class Lock>
void BM_LockUncontended(benchmark::State& state) {
  Lock lock;
  for (auto _ : state) {
    lock.lock();
    benchmark::ClobberMemory();
    lock.unlock();
  }
  state.SetItemsProcessed(state.iterations());
}

// The same again while the thread already holds the lock (one more level, and back).
template <class Lock>
void BM_LockRecursive(benchmark::State& state) {
  Lock lock;
  lock.lock();
  for (auto _ : state) {
    lock.lock();
    benchmark::ClobberMemory();
    lock.unlock();
  }
  lock.unlock();
  state.SetItemsProcessed(state.iterations());
}

// One lock shared by all benchmark threads, created once and kept.
template <class Lock>
Lock& SharedLock() {
  static Lock* lock = new Lock();
  return *lock;
}

// Handoff under contention: every thread takes the lock, bumps a shared counter, leaves.
template <class Lock>
void BM_LockContended(benchmark::State& state) {
  static long counter = 0;
  Lock& lock = SharedLock<Lock>();
  for (auto _ : state) {
    lock.lock();
    ++counter;
    lock.unlock();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_LockUncontended, CriticalSectionLock);
BENCHMARK_TEMPLATE(BM_LockUncontended, PthreadRecursiveLock);
BENCHMARK_TEMPLATE(BM_LockUncontended, StdRecursiveLock);
BENCHMARK_TEMPLATE(BM_LockRecursive, CriticalSectionLock);
BENCHMARK_TEMPLATE(BM_LockRecursive, PthreadRecursiveLock);
BENCHMARK_TEMPLATE(BM_LockRecursive, StdRecursiveLock);
BENCHMARK_TEMPLATE(BM_LockContended, CriticalSectionLock)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_LockContended, PthreadRecursiveLock)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_LockContended, StdRecursiveLock)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();

// --- event ping-pong ------------------------------------------------------------------------

using vesk_bench::CondvarFlag;
using vesk_bench::EventFlag;

// One iteration is a round trip: this thread sets `ping` and waits for `pong`, which an echo
// thread sets after each ping.
template <class Flag>
void BM_EventPingPong(benchmark::State& state) {
  Flag ping;
  Flag pong;
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    for (;;) {
      ping.Wait();
      if (stop.load(std::memory_order_relaxed)) break;
      pong.Set();
    }
  });
  for (auto _ : state) {
    ping.Set();
    pong.Wait();
  }
  stop = true;
  ping.Set();
  echo.join();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_EventPingPong, EventFlag)->UseRealTime();
BENCHMARK_TEMPLATE(BM_EventPingPong, CondvarFlag)->UseRealTime();

}  // namespace

// glibc leaves out the lock prefix of its mutexes while the process has never had a second
// thread, which no program that needs a lock sees; start one first so every lock is measured
// as it behaves in a threaded process.
int main(int argc, char** argv) {
  std::thread([] {}).join();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
