// CMyCondEvent: a condition on a pulsed auto-reset kernel event, waited on with a CMyMutex.
#include <type_traits>

#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace platform = vesk::platform;

static_assert(std::is_same<platform::HANDLE, void*>::value, "handles are stored as void*");

CMyCondEvent::CMyCondEvent() : m_hEvent(platform::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

CMyCondEvent::~CMyCondEvent() { platform::CloseHandle(m_hEvent); }

int CMyCondEvent::wait(CMyMutex& mutex) {
  mutex.release();
  platform::WaitForSingleObject(m_hEvent, INFINITE);
  mutex.acquire();
  return 0;
}

int CMyCondEvent::wait(CMyMutex& mutex, int timeout_ms) {
  // The time-out is an unsigned count of milliseconds, so -1 is INFINITE: no limit.
  const platform::DWORD milliseconds = static_cast<platform::DWORD>(timeout_ms);
  mutex.release();
  const platform::DWORD result = platform::WaitForSingleObject(m_hEvent, milliseconds);
  mutex.acquire();
  return result == WAIT_TIMEOUT ? 1 : 0;
}

// A pulse of the auto-reset event releases at most one thread waiting at this moment and is
// forgotten when none waits; broadcast is deliberately the same operation.
int CMyCondEvent::signal() {
  platform::PulseEvent(m_hEvent);
  return 0;
}

int CMyCondEvent::broadcast() { return signal(); }
