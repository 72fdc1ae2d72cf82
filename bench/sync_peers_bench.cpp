// The synchronisation hot paths beside POCO, Qt, abseil and Boost, each row in one program:
//   EventWaitSet        a wait on a manual-reset event that is already set
//   SemaphorePostWait   a post and a wait that passes at once, one thread
//   SemaphorePingPong   a round trip between two threads through two semaphores
//   LockContended       lock, bump a shared counter, unlock, on 2 and 8 threads at once
//   RefCount            AddRef and Release of one count shared by 8 threads
// Every name is Row/Implementation; bench/sync_peers.py prints the table of ratios to the best
// peer. A peer that the build did not find has no entries.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "vesk/classic/classic.h"
#include "vesk/concurrent/event.h"
#include "vesk/concurrent/mutex.h"
#include "vesk/concurrent/shared_count.h"

#if defined(VESK_BENCH_POCO)
#include <Poco/Event.h>
#include <Poco/Mutex.h>
#include <Poco/RefCountedObject.h>
#include <Poco/Semaphore.h>
#endif
#if defined(VESK_BENCH_QT)
#include <QtCore/QAtomicInt>
#include <QtCore/QMutex>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QSemaphore>
#endif
#if defined(VESK_BENCH_ABSL)
#include <absl/synchronization/mutex.h>
#include <absl/synchronization/notification.h>
#endif
#if defined(VESK_BENCH_BOOST)
#include <boost/interprocess/sync/interprocess_semaphore.hpp>
#include <boost/thread/recursive_mutex.hpp>
#endif

namespace {

constexpr int kSemaphoreMaximum = 256000;

// --- events: one already set ----------------------------------------------------------------

struct VeskEvent {
  static constexpr const char* kName = "vesk::Event";
  vesk::concurrent::Event event{true, true};
  void Wait() { event.Wait(); }
};

#if defined(VESK_BENCH_ABSL)
struct AbslNotification {
  static constexpr const char* kName = "absl::Notification";
  AbslNotification() { notification.Notify(); }
  absl::Notification notification;
  void Wait() { notification.WaitForNotification(); }
};
#endif

#if defined(VESK_BENCH_POCO)
struct PocoEvent {
  static constexpr const char* kName = "Poco::Event";
  PocoEvent() { event.set(); }
  Poco::Event event{Poco::Event::EVENT_MANUALRESET};
  void Wait() { event.wait(); }
};
#endif

template <class E>
void EventWaitSet(benchmark::State& state) {
  E event;
  for (auto _ : state) {
    event.Wait();
    benchmark::ClobberMemory();
  }
}

// --- semaphores ------------------------------------------------------------------------------

struct VeskSemaphore {
  static constexpr const char* kName = "CMySemaphore";
  CMySemaphore semaphore;
  void Post() { semaphore.post(); }
  void Wait() { semaphore.wait(); }
};

#if defined(VESK_BENCH_QT)
struct QtSemaphore {
  static constexpr const char* kName = "QSemaphore";
  QSemaphore semaphore;
  void Post() { semaphore.release(); }
  void Wait() { semaphore.acquire(); }
};
#endif

#if defined(VESK_BENCH_POCO)
struct PocoSemaphore {
  static constexpr const char* kName = "Poco::Semaphore";
  Poco::Semaphore semaphore{0, kSemaphoreMaximum};
  void Post() { semaphore.set(); }
  void Wait() { semaphore.wait(); }
};
#endif

#if defined(VESK_BENCH_BOOST)
struct BoostSemaphore {
  static constexpr const char* kName = "boost::interprocess_semaphore";
  boost::interprocess::interprocess_semaphore semaphore{0};
  void Post() { semaphore.post(); }
  void Wait() { semaphore.wait(); }
};
#endif

template <class S>
void SemaphorePostWait(benchmark::State& state) {
  S semaphore;
  for (auto _ : state) {
    semaphore.Post();
    semaphore.Wait();
  }
}

template <class S>
void SemaphorePingPong(benchmark::State& state) {
  S ping;
  S pong;
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    for (;;) {
      ping.Wait();
      if (stop.load(std::memory_order_relaxed)) break;
      pong.Post();
    }
  });
  for (auto _ : state) {
    ping.Post();
    pong.Wait();
  }
  stop = true;
  ping.Post();
  echo.join();
}

// --- locks -----------------------------------------------------------------------------------

struct VeskMutex {
  static constexpr const char* kName = "vesk::Mutex";
  vesk::concurrent::Mutex mutex;
  void Lock() { mutex.Lock(); }
  void Unlock() { mutex.Unlock(); }
};

struct VeskClassicMutex {
  static constexpr const char* kName = "CMyMutex";
  CMyMutex mutex;
  void Lock() { mutex.acquire(); }
  void Unlock() { mutex.release(); }
};

struct StdMutex {
  static constexpr const char* kName = "std::mutex";
  std::mutex mutex;
  void Lock() { mutex.lock(); }
  void Unlock() { mutex.unlock(); }
};

#if defined(VESK_BENCH_QT)
struct QtMutex {
  static constexpr const char* kName = "QMutex";
  QMutex mutex;
  void Lock() { mutex.lock(); }
  void Unlock() { mutex.unlock(); }
};
struct QtRecursiveMutex {
  static constexpr const char* kName = "QRecursiveMutex";
  QRecursiveMutex mutex;
  void Lock() { mutex.lock(); }
  void Unlock() { mutex.unlock(); }
};
#endif

#if defined(VESK_BENCH_POCO)
struct PocoFastMutex {
  static constexpr const char* kName = "Poco::FastMutex";
  Poco::FastMutex mutex;
  void Lock() { mutex.lock(); }
  void Unlock() { mutex.unlock(); }
};
struct PocoMutex {
  static constexpr const char* kName = "Poco::Mutex";
  Poco::Mutex mutex;
  void Lock() { mutex.lock(); }
  void Unlock() { mutex.unlock(); }
};
#endif

#if defined(VESK_BENCH_ABSL)
struct AbslMutex {
  static constexpr const char* kName = "absl::Mutex";
  absl::Mutex mutex;
  void Lock() { mutex.Lock(); }
  void Unlock() { mutex.Unlock(); }
};
#endif

#if defined(VESK_BENCH_BOOST)
struct BoostRecursiveMutex {
  static constexpr const char* kName = "boost::recursive_mutex";
  boost::recursive_mutex mutex;
  void Lock() { mutex.lock(); }
  void Unlock() { mutex.unlock(); }
};
#endif

// One lock and one counter for all threads of a run, each on its own cache line, kept for the
// process.
template <class L>
struct alignas(64) Contended {
  L lock;
  alignas(64) long counter = 0;
};

template <class L>
Contended<L>& SharedContended() {
  static Contended<L>* shared = new Contended<L>();
  return *shared;
}

template <class L>
void LockContended(benchmark::State& state) {
  Contended<L>& shared = SharedContended<L>();
  for (auto _ : state) {
    shared.lock.Lock();
    ++shared.counter;
    shared.lock.Unlock();
  }
}

// --- reference counts ------------------------------------------------------------------------

class VeskCounted : public vesk::concurrent::SharedCount_Base {
 public:
  VeskCounted() : SharedCount_Base(1) {}
  void Dispose() override {}
};

struct VeskCount {
  static constexpr const char* kName = "SharedCount_Base";
  VeskCounted object;
  void AddRef() { object.AddRef(); }
  void Release() { benchmark::DoNotOptimize(object.Release()); }
};

struct SharedPtrCount {
  static constexpr const char* kName = "std::shared_ptr";
  std::shared_ptr<int> pointer = std::make_shared<int>(1);
  void AddRef() {
    std::shared_ptr<int> copy(pointer);
    benchmark::DoNotOptimize(copy);
  }
  void Release() {}
};

#if defined(VESK_BENCH_POCO)
struct PocoCount {
  static constexpr const char* kName = "Poco::RefCountedObject";
  Poco::RefCountedObject* object = new Poco::RefCountedObject;
  void AddRef() { object->duplicate(); }
  void Release() { object->release(); }
};
#endif

#if defined(VESK_BENCH_QT)
struct QtCount {
  static constexpr const char* kName = "QAtomicInt";
  QAtomicInt count{1};
  void AddRef() { count.ref(); }
  void Release() { benchmark::DoNotOptimize(count.deref()); }
};
#endif

// One counted object shared by every thread, made once and kept (as owners on many threads
// share one object).
template <class C>
C& SharedCount() {
  static C* shared = new C();
  return *shared;
}

template <class C>
void RefCount(benchmark::State& state) {
  C& count = SharedCount<C>();
  for (auto _ : state) {
    count.AddRef();
    count.Release();
  }
}

// --- registration ----------------------------------------------------------------------------

template <class... T>
struct List {};

template <class T>
struct Tag {
  using Type = T;
};

// Registers make(Tag<T>()) as Row/T::kName for each T of the list.
template <class... T, class Make>
void AddRow(const char* row, List<T...>, Make make, int threads) {
  (
      [&] {
        auto* b = benchmark::RegisterBenchmark((std::string(row) + "/" + T::kName).c_str(),
                                               make(Tag<T>()));
        if (threads > 0) b->Threads(threads)->UseRealTime();
      }(),
      ...);
}

#if defined(VESK_BENCH_POCO)
#define VESK_POCO(...) , __VA_ARGS__
#else
#define VESK_POCO(...)
#endif
#if defined(VESK_BENCH_QT)
#define VESK_QT(...) , __VA_ARGS__
#else
#define VESK_QT(...)
#endif
#if defined(VESK_BENCH_ABSL)
#define VESK_ABSL(...) , __VA_ARGS__
#else
#define VESK_ABSL(...)
#endif
#if defined(VESK_BENCH_BOOST)
#define VESK_BOOST(...) , __VA_ARGS__
#else
#define VESK_BOOST(...)
#endif

using Events = List<VeskEvent VESK_ABSL(AbslNotification) VESK_POCO(PocoEvent)>;
using Semaphores =
    List<VeskSemaphore VESK_QT(QtSemaphore) VESK_POCO(PocoSemaphore) VESK_BOOST(BoostSemaphore)>;
using Locks = List<VeskMutex, VeskClassicMutex,
                   StdMutex VESK_QT(QtMutex, QtRecursiveMutex) VESK_POCO(PocoFastMutex, PocoMutex)
                       VESK_ABSL(AbslMutex) VESK_BOOST(BoostRecursiveMutex)>;
using Counts = List<VeskCount, SharedPtrCount VESK_POCO(PocoCount) VESK_QT(QtCount)>;

}  // namespace

int main(int argc, char** argv) {
  // Some runtimes leave out the lock prefix while the process has never had a second thread;
  // start one first so every peer is measured as it behaves in a threaded process.
  std::thread([] {}).join();

  AddRow(
      "EventWaitSet", Events(), [](auto t) { return &EventWaitSet<typename decltype(t)::Type>; },
      0);
  AddRow(
      "SemaphorePostWait", Semaphores(),
      [](auto t) { return &SemaphorePostWait<typename decltype(t)::Type>; }, 0);
  AddRow(
      "SemaphorePingPong", Semaphores(),
      [](auto t) { return &SemaphorePingPong<typename decltype(t)::Type>; }, 1);
  for (int threads : {2, 8}) {
    AddRow(
        "LockContended", Locks(), [](auto t) { return &LockContended<typename decltype(t)::Type>; },
        threads);
  }
  AddRow(
      "RefCount", Counts(), [](auto t) { return &RefCount<typename decltype(t)::Type>; }, 8);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
