// Mutex: one critical section in a zero-filled heap record on a cache line of its own, which
// the threads that contend for the lock share with no other data.
#include "vesk/concurrent/mutex.h"

#include <cstring>

#include "platform/cell.h"
#include "platform/kernel.h"

namespace vesk {
namespace concurrent {

struct MutexRecord : platform::LineCell {
  platform::CRITICAL_SECTION section;
};

Mutex::Mutex() : record_(new MutexRecord) {
  std::memset(&record_->section, 0, sizeof record_->section);
  platform::InitializeCriticalSection(&record_->section);
}

Mutex::~Mutex() {
  platform::DeleteCriticalSection(&record_->section);
  delete record_;
}

void Mutex::Lock() { platform::EnterCriticalSection(&record_->section); }

bool Mutex::TryLock() { return platform::TryEnterCriticalSection(&record_->section) != 0; }

void Mutex::Unlock() { platform::LeaveCriticalSection(&record_->section); }

}  // namespace concurrent
}  // namespace vesk
