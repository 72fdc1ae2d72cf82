// vesk::concurrent::Event on the kernel's event object.
#include "vesk/concurrent/event.h"

#include <new>

#include "platform/kernel.h"

namespace vesk {
namespace concurrent {

// The private cell: the event's handle, 0 when the creation failed. Never changes.
struct Event::Cell {
  platform::HANDLE handle;
};

Event::Event() : Event(false, true) {}

// Nothing here throws: without memory for the cell the object is inert, like one whose kernel
// event could not be created.
Event::Event(bool initial_state, bool manual_reset) : cell_(new (std::nothrow) Cell{nullptr}) {
  if (cell_ == nullptr) return;
  cell_->handle = platform::CreateEventA(nullptr, manual_reset ? TRUE : FALSE,
                                         initial_state ? TRUE : FALSE, nullptr);
}

Event::~Event() {
  if (cell_ == nullptr) return;
  if (cell_->handle != nullptr) platform::CloseHandle(cell_->handle);
  delete cell_;
}

void Event::Set() {
  if (cell_ != nullptr) platform::SetEvent(cell_->handle);
}

void Event::Pulse() {
  if (cell_ != nullptr) platform::PulseEvent(cell_->handle);
}

void Event::Reset() {
  if (cell_ != nullptr) platform::ResetEvent(cell_->handle);
}

void Event::Wait() {
  if (cell_ != nullptr) platform::WaitForSingleObject(cell_->handle, INFINITE);
}

bool Event::TimedWait(ULong timeout) {
  return cell_ != nullptr && platform::WaitForSingleObject(cell_->handle, timeout) == WAIT_OBJECT_0;
}

}  // namespace concurrent
}  // namespace vesk
