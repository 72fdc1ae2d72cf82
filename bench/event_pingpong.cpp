// Event ping-pong without Google Benchmark, for the Windows leg under Wine (where the benchmark
// library is not available); the same round trip as BM_EventPingPong in sync_bench.cpp, beside
// the std::mutex + std::condition_variable pair. Prints nanoseconds per round trip.
//
//   cmake --build --preset mingw-i686
//   i686-w64-mingw32-g++-posix -std=c++17 -O2 -Iinclude bench/event_pingpong.cpp
//       build/mingw-i686/lib/vesk_basics-mgw12-mt-1_3.dll.a -o build/mingw-i686/bin/pingpong.exe
//   (one command)
//   wine build/mingw-i686/bin/pingpong.exe [round trips]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "pingpong_flags.h"

namespace {

using vesk_bench::CondvarFlag;
using vesk_bench::EventFlag;

template <class Flag>
double NanosecondsPerRoundTrip(long rounds) {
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
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < rounds; ++i) {
    ping.Set();
    pong.Wait();
  }
  auto elapsed = std::chrono::steady_clock::now() - start;
  stop = true;
  ping.Set();
  echo.join();
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
         static_cast<double>(rounds);
}

}  // namespace

int main(int argc, char** argv) {
  long rounds = argc > 1 ? std::atol(argv[1]) : 100000;
  if (rounds <= 0) rounds = 100000;
  for (int run = 0; run < 3; ++run) {
    double event = NanosecondsPerRoundTrip<EventFlag>(rounds);
    double condvar = NanosecondsPerRoundTrip<CondvarFlag>(rounds);
    std::printf("Event %.0f ns  condvar %.0f ns  ratio %.2f\n", event, condvar, event / condvar);
  }
  return 0;
}
