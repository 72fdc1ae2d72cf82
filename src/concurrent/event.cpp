// vesk::concurrent::Event on the kernel's event object.
#include "vesk/concurrent/event.h"

#include "platform/cell.h"
#include "platform/kernel.h"

namespace vesk {
namespace concurrent {

// The private cell: the event's handle, 0 when the creation failed. Never changes.
struct Event::Cell : platform::HeapCell {
  platform::HANDLE handle = nullptr;
};

Event::Event() : Event(false, true) {}

// Without memory for the cell the constructor throws std::bad_alloc. Without a kernel event the
// handle stays 0, on which every call fails at once: the object is inert.
Event::Event(bool initial_state, bool manual_reset) : cell_(new Cell) {
  cell_->handle = platform::CreateEventA(nullptr, manual_reset ? TRUE : FALSE,
                                         initial_state ? TRUE : FALSE, nullptr);
}

Event::~Event() {
  if (cell_->handle != nullptr) platform::CloseHandle(cell_->handle);
  delete cell_;
}

void Event::Set() { platform::SetEvent(cell_->handle); }

void Event::Pulse() { platform::PulseEvent(cell_->handle); }

void Event::Reset() { platform::ResetEvent(cell_->handle); }

void Event::Wait() { platform::WaitForSingleObject(cell_->handle, INFINITE); }

bool Event::TimedWait(ULong timeout) {
  return platform::WaitForSingleObject(cell_->handle, timeout) == WAIT_OBJECT_0;
}

}  // namespace concurrent
}  // namespace vesk
