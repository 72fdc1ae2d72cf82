// CMySemaphore: a counting semaphore on a kernel semaphore with the maximum count 256000.
#include "platform/kernel.h"
#include "vesk/classic/classic.h"

namespace platform = vesk::platform;

// The object's one member holds the owner's hold on the kernel semaphore (platform/kernel.h):
// the handle on Windows, the object itself on Linux.
static_assert(sizeof(platform::OwnedSemaphore) == sizeof(void*), "the hold fits the member");

namespace {

constexpr platform::LONG kMaximumCount = 256000;

platform::OwnedSemaphore Held(void* member) {
  return static_cast<platform::OwnedSemaphore>(member);
}

}  // namespace

CMySemaphore::CMySemaphore()
    : m_hSemaphore(
          platform::OwnSemaphore(platform::CreateSemaphoreA(nullptr, 0, kMaximumCount, nullptr))) {}

CMySemaphore::~CMySemaphore() { platform::CloseOwnedSemaphore(Held(m_hSemaphore)); }

// At the maximum the kernel refuses the release and leaves the count as it is.
void CMySemaphore::post() { platform::ReleaseOwnedSemaphore(Held(m_hSemaphore), 1, nullptr); }

void CMySemaphore::wait() { platform::WaitForOwnedSemaphore(Held(m_hSemaphore), INFINITE); }
