// CMyMutex and CMyMutexGuard: the classic re-entrant lock on a critical section held inside the
// object, and its scoped lock.
#include <new>

#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace platform = vesk::platform;

// The public header reserves the critical section's storage by size and alignment alone, so it
// needs no platform header; these keep that storage and the platform's structure in step.
static_assert(sizeof(platform::CRITICAL_SECTION) == VESK_CRITICAL_SECTION_SIZE,
              "VESK_CRITICAL_SECTION_SIZE must be the size of the platform's critical section");
static_assert(alignof(platform::CRITICAL_SECTION) == VESK_CRITICAL_SECTION_ALIGN,
              "VESK_CRITICAL_SECTION_ALIGN must be the alignment of the platform's critical "
              "section");

namespace {

platform::CRITICAL_SECTION* Section(unsigned char* storage) {
  return std::launder(reinterpret_cast<platform::CRITICAL_SECTION*>(storage));
}

}  // namespace

CMyMutex::CMyMutex() {
  platform::InitializeCriticalSection(::new (static_cast<void*>(m_section))
                                          platform::CRITICAL_SECTION);
}

CMyMutex::~CMyMutex() { platform::DeleteCriticalSection(Section(m_section)); }

void CMyMutex::acquire() { platform::EnterCriticalSection(Section(m_section)); }

void CMyMutex::release() { platform::LeaveCriticalSection(Section(m_section)); }

CMyMutexGuard::CMyMutexGuard(CMyMutex* mutex, bool lock_now) : m_mutex(mutex), m_locked(false) {
  if (lock_now) {
    Lock();
  }
}

CMyMutexGuard::~CMyMutexGuard() { Unlock(); }

void CMyMutexGuard::Lock() {
  if (m_locked) {
    return;
  }
  m_mutex->acquire();
  m_locked = true;
}

void CMyMutexGuard::Unlock() {
  if (!m_locked) {
    return;
  }
  m_mutex->release();
  m_locked = false;
}
