// CMyCondEvent: a condition on a pulsed auto-reset kernel event, waited on with a CMyMutex.
#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace platform = vesk::platform;

// The object's one member holds the owner's hold on the kernel event (platform/kernel.h): the
// handle on Windows, the object itself on Linux.
static_assert(sizeof(platform::OwnedEvent) == sizeof(void*), "the hold fits the member");

namespace {

platform::OwnedEvent Held(void* member) { return static_cast<platform::OwnedEvent>(member); }

}  // namespace

CMyCondEvent::CMyCondEvent()
    : m_hEvent(platform::OwnEvent(platform::CreateEventA(nullptr, FALSE, FALSE, nullptr))) {}

CMyCondEvent::~CMyCondEvent() { platform::CloseOwnedEvent(Held(m_hEvent)); }

int CMyCondEvent::wait(CMyMutex& mutex) {
  mutex.release();
  platform::WaitForOwnedEvent(Held(m_hEvent), INFINITE);
  mutex.acquire();
  return 0;
}

int CMyCondEvent::wait(CMyMutex& mutex, int timeout_ms) {
  // The time-out is an unsigned count of milliseconds, so -1 is INFINITE: no limit.
  const platform::DWORD milliseconds = static_cast<platform::DWORD>(timeout_ms);
  mutex.release();
  const platform::DWORD result = platform::WaitForOwnedEvent(Held(m_hEvent), milliseconds);
  mutex.acquire();
  return result == WAIT_TIMEOUT ? 1 : 0;
}

// A pulse of the auto-reset event releases at most one thread waiting at this moment and is
// forgotten when none waits; broadcast is deliberately the same operation.
int CMyCondEvent::signal() {
  platform::PulseOwnedEvent(Held(m_hEvent));
  return 0;
}

int CMyCondEvent::broadcast() { return signal(); }
