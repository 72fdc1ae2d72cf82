// The two auto-reset flags that the event ping-pong benchmarks hand back and forth: the
// library's Event, and its peer built from std::mutex and std::condition_variable.
#pragma once

#include <condition_variable>
#include <mutex>

#include "vesk/concurrent/event.h"

namespace vesk_bench {

// Auto-reset events as the library offers them.
class EventFlag {
 public:
  void Set() { event_.Set(); }
  void Wait() { event_.Wait(); }

 private:
  vesk::concurrent::Event event_{false, false};
};

// Peer: an auto-reset flag from std::mutex and std::condition_variable.
class CondvarFlag {
 public:
  void Set() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      set_ = true;
    }
    ready_.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> guard(mutex_);
    ready_.wait(guard, [this] { return set_; });
    set_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  bool set_ = false;
};

}  // namespace vesk_bench
