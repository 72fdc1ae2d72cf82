// CMyThread: the classic abstract thread, started through the C runtime's _beginthreadex.
#include <cstdint>
#include <type_traits>

#include "platform/crt.h"
#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace platform = vesk::platform;

static_assert(std::is_same<platform::HANDLE, void*>::value, "handles are stored as void*");

namespace {

// One Run in progress on the calling thread. WinThreadProc may be called from inside another
// object's Run, so a thread can be inside several Runs at once; their frames form a chain.
struct RunFrame {
  const CMyThread* thread;
  const RunFrame* outer;
};

// The innermost Run in progress on the calling thread, or null. It lets Wait recognise a call
// from inside a Run of the same object, which could never end. Constant-initialised, per thread.
thread_local const RunFrame* t_runs = nullptr;

// Enters a frame for the length of one Run; leaving restores the outer chain, also when Run
// leaves by an exception.
class RunScope {
 public:
  explicit RunScope(const CMyThread* thread) : frame_{thread, t_runs} { t_runs = &frame_; }
  ~RunScope() { t_runs = frame_.outer; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  RunFrame frame_;
};

bool RunsOnThisThread(const CMyThread* thread) {
  for (const RunFrame* frame = t_runs; frame != nullptr; frame = frame->outer) {
    if (frame->thread == thread) {
      return true;
    }
  }
  return false;
}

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
  if (RunsOnThisThread(this)) {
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
  // Only the frame is touched after Run: Run may have destroyed its own object.
  const RunScope scope(self);
  return self->Run() ? 1u : 0u;
}
