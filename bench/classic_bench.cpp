// CMySemaphore handoff between two threads, beside a counting semaphore built from std::mutex and
// std::condition_variable (the usual portable stand-in for std::counting_semaphore).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "vesk/classic/classic.h"

namespace {

// Peer: count, maximum and a condition variable; post at the maximum changes nothing, as in
// CMySemaphore.
class CondvarSemaphore {
 public:
  void post() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (count_ == kMaximum) return;
      ++count_;
    }
    ready_.notify_one();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return count_ > 0; });
    --count_;
  }

 private:
  static constexpr long kMaximum = 256000;
  std::mutex mutex_;
  std::condition_variable ready_;
  long count_ = 0;
};

// One thread, no blocking: the cost of a post and a wait that passes at once.
template <class Semaphore>
void BM_SemaphorePostWait(benchmark::State& state) {
  Semaphore semaphore;
  for (auto _ : state) {
    semaphore.post();
    semaphore.wait();
  }
  state.SetItemsProcessed(state.iterations());
}

// Round trip: this thread posts `ping` and waits for `pong`; an echo thread answers each ping.
template <class Semaphore>
void BM_SemaphorePingPong(benchmark::State& state) {
  Semaphore ping;
  Semaphore pong;
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    for (;;) {
      ping.wait();
      if (stop.load(std::memory_order_relaxed)) break;
      pong.post();
    }
  });
  for (auto _ : state) {
    ping.post();
    pong.wait();
  }
  stop = true;
  ping.post();
  echo.join();
  state.SetItemsProcessed(state.iterations());
}

// Stream: a producer thread hands items over through a window of 64 free slots; each iteration
// is one item taken and its slot given back.
template <class Semaphore>
void BM_SemaphoreStream(benchmark::State& state) {
  Semaphore items;
  Semaphore slots;
  for (int i = 0; i < 64; ++i) slots.post();
  std::atomic<bool> stop{false};
  std::thread producer([&] {
    for (;;) {
      slots.wait();
      if (stop.load(std::memory_order_relaxed)) break;
      items.post();
    }
  });
  for (auto _ : state) {
    items.wait();
    slots.post();
  }
  stop = true;
  slots.post();
  producer.join();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_SemaphorePostWait, CMySemaphore);
BENCHMARK_TEMPLATE(BM_SemaphorePostWait, CondvarSemaphore);
BENCHMARK_TEMPLATE(BM_SemaphorePingPong, CMySemaphore)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SemaphorePingPong, CondvarSemaphore)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SemaphoreStream, CMySemaphore)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SemaphoreStream, CondvarSemaphore)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
