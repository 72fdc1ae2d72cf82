// A small worker pool: each worker owns one flag of a MultipleEvent and waits for work on its
// own event, while the coordinator waits on the MultipleEvent until any worker reports back.
#include <atomic>
#include <cstdio>

#include <vesk/concurrent/event.h>
#include <vesk/concurrent/multiple_event.h>
#include <vesk/concurrent/thread.h>

namespace {

constexpr int kWorkers = 4;

struct Pool {
  vesk::concurrent::MultipleEvent done;  // flag i: worker i has finished its job
  std::atomic<long> total{0};
};

class Worker : public vesk::concurrent::IRunable {
 public:
  Worker() : start_(false, false) {}  // auto-reset: one Set starts one job

  void Setup(Pool* pool, int index) {
    pool_ = pool;
    index_ = index;
  }
  void Start() { start_.Set(); }

  void Run() override {
    start_.Wait();
    long sum = 0;
    for (int i = 1; i <= 1000 * (index_ + 1); ++i) sum += i;
    pool_->total += sum;
    pool_->done.Set(index_);  // report: the coordinator's wait returns
  }

 private:
  vesk::concurrent::Event start_;
  Pool* pool_ = nullptr;
  int index_ = 0;
};

}  // namespace

int main() {
  Pool pool;
  Worker workers[kWorkers];
  vesk::concurrent::Thread* threads[kWorkers];
  for (int i = 0; i < kWorkers; ++i) {
    workers[i].Setup(&pool, i);
    threads[i] = new vesk::concurrent::Thread(&workers[i], "pool worker");
  }
  for (Worker& w : workers) w.Start();

  // Collect the reports in whatever order they come: wait for any flag, handle the set ones.
  int finished = 0;
  while (finished < kWorkers) {
    if (!pool.done.TimedWait(10000)) {
      std::puts("timed out");
      return 1;
    }
    for (int i = 0; i < kWorkers; ++i) {
      if (pool.done.IsSet(i)) {
        pool.done.Reset(i);
        std::printf("worker %d finished\n", i);
        ++finished;
      }
    }
  }
  for (vesk::concurrent::Thread* t : threads) {
    t->Join();
    delete t;
  }
  // 1000·1001/2 + 2000·2001/2 + 3000·3001/2 + 4000·4001/2
  std::printf("total %ld\n", pool.total.load());
  return pool.total == 500500L + 2001000L + 4501500L + 8002000L ? 0 : 1;
}
