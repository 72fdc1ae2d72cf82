// vesk::concurrent::Event on the kernel's event object, reached through the owner's hold.
#include "vesk/concurrent/event.h"

#include "platform/cell.h"
#include "platform/kernel.h"

namespace vesk {
namespace concurrent {

// The private cell: the owner's hold on the event (platform/kernel.h), 0 when the creation
// failed. Never changes.
struct Event::Cell : platform::HeapCell {
  platform::OwnedEvent event = nullptr;
};

Event::Event() : Event(false, true) {}

// Without memory for the cell the constructor throws std::bad_alloc. Without a kernel event the
// hold stays 0, on which every call fails at once: the object is inert.
Event::Event(bool initial_state, bool manual_reset) : cell_(new Cell) {
  cell_->event = platform::OwnEvent(platform::CreateEventA(nullptr, manual_reset ? TRUE : FALSE,
                                                           initial_state ? TRUE : FALSE, nullptr));
}

Event::~Event() {
  if (cell_->event != nullptr) platform::CloseOwnedEvent(cell_->event);
  delete cell_;
}

void Event::Set() { platform::SetOwnedEvent(cell_->event); }

void Event::Pulse() { platform::PulseOwnedEvent(cell_->event); }

void Event::Reset() { platform::ResetOwnedEvent(cell_->event); }

void Event::Wait() { platform::WaitForOwnedEvent(cell_->event, INFINITE); }

bool Event::TimedWait(ULong timeout) {
  return platform::WaitForOwnedEvent(cell_->event, timeout) == WAIT_OBJECT_0;
}

}  // namespace concurrent
}  // namespace vesk
