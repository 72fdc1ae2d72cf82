// CMySemaphore: a counting semaphore on a kernel semaphore with the maximum count 256000.
#include <type_traits>

#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace platform = vesk::platform;

static_assert(std::is_same<platform::HANDLE, void*>::value, "handles are stored as void*");

namespace {

constexpr platform::LONG kMaximumCount = 256000;

}  // namespace

CMySemaphore::CMySemaphore()
    : m_hSemaphore(platform::CreateSemaphoreA(nullptr, 0, kMaximumCount, nullptr)) {}

CMySemaphore::~CMySemaphore() { platform::CloseHandle(m_hSemaphore); }

// At the maximum the kernel refuses the release and leaves the count as it is.
void CMySemaphore::post() { platform::ReleaseSemaphore(m_hSemaphore, 1, nullptr); }

void CMySemaphore::wait() { platform::WaitForSingleObject(m_hSemaphore, INFINITE); }
