// POSIX twin of the continuable-raise guard; include platform/seh.h, not this file: a frame on the
// calling thread's stack of frame handlers, which RaiseException offers an exception to, innermost
// first, after the vectored handlers.
#pragma once

#include "platform/kernel.h"

namespace vesk {
namespace platform {

// One frame handler; lives on the stack of the thread that pushed it.
struct SehFrame {
  SehFrame* previous;
  SehFilter filter;
  void* context;
};

// Push makes `frame` the calling thread's innermost frame handler; Pop removes it again and must
// be given the innermost frame.
void PushSehFrame(SehFrame* frame);
void PopSehFrame(SehFrame* frame);

// Holds one frame handler for its lifetime.
class SehScope {
 public:
  SehScope(SehFilter filter, void* context) : frame_{nullptr, filter, context} {
    PushSehFrame(&frame_);
  }
  ~SehScope() { PopSehFrame(&frame_); }
  SehScope(const SehScope&) = delete;
  SehScope& operator=(const SehScope&) = delete;

 private:
  SehFrame frame_;
};

}  // namespace platform
}  // namespace vesk

#define VESK_SEH_FILTERED(filter, context, statement)                \
  do {                                                               \
    ::vesk::platform::SehScope vesk_seh_scope_((filter), (context)); \
    statement;                                                       \
  } while (0)

#define VESK_SEH_CONTINUE(statement) \
  VESK_SEH_FILTERED(&::vesk::platform::SehContinueFilter, nullptr, statement)
