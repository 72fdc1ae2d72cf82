// CMyThread: the classic abstract thread, started through the C runtime's _beginthreadex.
#include <cstdint>
#include <type_traits>

#include "platform/crt.h"
#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace platform = vesk::platform;

static_assert(std::is_same<platform::HANDLE, void*>::value, "handles are stored as void*");

namespace {

// The CMyThread whose Run the calling thread is executing, or null. It lets Wait recognise a call
// from inside Run on the same object, which could never end. Constant-initialised, per thread.
thread_local CMyThread* t_running = nullptr;

}  // namespace

CMyThread::CMyThread() : m_hThread(nullptr) {}

// Copies share the thread handle, with no count of owners.
CMyThread::CMyThread(const CMyThread&) = default;

CMyThread& CMyThread::operator=(const CMyThread&) = default;

// Neither waits nor closes: only Wait releases the thread handle.
CMyThread::~CMyThread() {}

int CMyThread::Active() {
  const std::uintptr_t handle =
      platform::_beginthreadex(nullptr, 0, &CMyThread::WinThreadProc, this, 0, nullptr);
  if (handle == 0) {
    return -1;
  }
  // The runtime hands the thread handle back as an integer.
  m_hThread = reinterpret_cast<void*>(handle);  // NOLINT(performance-no-int-to-ptr)
  return 0;
}

int CMyThread::Wait() {
  // Checked before the handle is read: inside Run, Active may still be storing it.
  if (t_running == this) {
    return 0;
  }
  if (m_hThread == nullptr) {
    return 0;
  }
  platform::WaitForSingleObject(m_hThread, INFINITE);
  platform::CloseHandle(m_hThread);
  m_hThread = nullptr;
  return 0;
}

bool CMyThread::IsExit() {
  platform::DWORD code = 0;
  if (!platform::GetExitCodeThread(m_hThread, &code)) {
    return true;
  }
  return code != STILL_ACTIVE;
}

unsigned int VESK_THREAD_PROC_CALL CMyThread::WinThreadProc(void* argument) {
  CMyThread* const self = static_cast<CMyThread*>(argument);
  // Restored afterwards, so that a caller who runs the procedure on its own thread keeps its own.
  CMyThread* const outer = t_running;
  t_running = self;
  const bool result = self->Run();
  t_running = outer;
  return result ? 1u : 0u;
}
