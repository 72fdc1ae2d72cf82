// Windows backend of the continuable-raise guard; include platform/seh.h, not this file: a real
// structured exception handler around the statement.
//
// MinGW on i686: the EXCEPTION_REGISTRATION record is a local of the guarded code, linked into
// the thread's handler chain with one move to %fs:0 before the statement and unlinked with one
// move back after it. (<excpt.h>'s __try1/__except1 push the record behind the compiler's back,
// and at -O2 GCC addresses locals relative to %esp, so calls inside the region can overwrite
// it; a record the compiler knows about, whose address escapes into the asm, stays intact.)
// The handler offers continuable exceptions to the guard's filter and answers
// ExceptionContinueExecution when the filter does; unwinds pass through.
// MinGW on x86-64: there is no chain; the system finds frame handlers through the unwind tables
// of the functions on the stack. The statement runs as a callback of GuardedCall, a small
// assembly function (platform/win32/seh_x64.cpp) whose unwind data names FrameHandler as its
// exception handler and whose frame holds the filter and its context, which the handler reads
// through the establisher frame the system passes to it.
// MSVC: __try / __except with the same filter.
#pragma once

#include <excpt.h>

#include "platform/kernel.h"

namespace vesk {
namespace platform {

namespace seh_detail {

// What the guarded filter answers for one exception: EXCEPTION_CONTINUE_EXECUTION for a
// continuable exception that the filter resumes, EXCEPTION_CONTINUE_SEARCH otherwise.
inline LONG Filter(SehFilter filter, void* context, EXCEPTION_POINTERS* pointers) {
  if ((pointers->ExceptionRecord->ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  return filter(pointers, context) == EXCEPTION_CONTINUE_EXECUTION ? EXCEPTION_CONTINUE_EXECUTION
                                                                   : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace seh_detail
}  // namespace platform
}  // namespace vesk

#if defined(_MSC_VER)

#define VESK_SEH_FILTERED(filter, context, statement)                                           \
  do {                                                                                          \
    __try {                                                                                     \
      statement;                                                                                \
    } __except (                                                                                \
        ::vesk::platform::seh_detail::Filter((filter), (context), GetExceptionInformation())) { \
    }                                                                                           \
  } while (0)

#elif defined(__GNUC__) && defined(__i386__)

namespace vesk {
namespace platform {
namespace seh_detail {

// The system's part of the record (next, handler) followed by the guard's own fields, which the
// handler finds through the frame pointer the system passes to it.
struct Registration {
  Registration* next;
  void* handler;
  SehFilter filter;
  void* context;
};

inline EXCEPTION_DISPOSITION __cdecl Handler(EXCEPTION_RECORD* record, void* frame,
                                             CONTEXT* machine, void*) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) {
    return ExceptionContinueSearch;
  }
  auto* registration = static_cast<Registration*>(frame);
  EXCEPTION_POINTERS pointers = {record, machine};
  return Filter(registration->filter, registration->context, &pointers) ==
                 EXCEPTION_CONTINUE_EXECUTION
             ? ExceptionContinueExecution
             : ExceptionContinueSearch;
}

// Fills the record and makes it the head of the thread's handler chain.
inline void Link(Registration* registration, SehFilter filter, void* context) {
  registration->handler = reinterpret_cast<void*>(&Handler);
  registration->filter = filter;
  registration->context = context;
  Registration* head;
  __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head));
  registration->next = head;
  __asm__ __volatile__("movl %0, %%fs:0" : : "r"(registration) : "memory");
}

// Restores the chain as it was before Link.
inline void Unlink(Registration* registration) {
  __asm__ __volatile__("movl %0, %%fs:0" : : "r"(registration->next) : "memory");
}

}  // namespace seh_detail
}  // namespace platform
}  // namespace vesk

#define VESK_SEH_FILTERED(filter, context, statement)                                 \
  do {                                                                                \
    ::vesk::platform::seh_detail::Registration vesk_seh_registration_;                \
    ::vesk::platform::seh_detail::Link(&vesk_seh_registration_, (filter), (context)); \
    statement;                                                                        \
    ::vesk::platform::seh_detail::Unlink(&vesk_seh_registration_);                    \
  } while (0)

#elif defined(__GNUC__) && defined(__x86_64__)

namespace vesk {
namespace platform {
namespace seh_detail {

extern "C" {
// Calls body(body_context) with FrameHandler as the frame's handler, which offers exceptions to
// filter(pointers, filter_context).
void vesk_seh_guarded_call(void (*body)(void*), void* body_context, SehFilter filter,
                           void* filter_context);
EXCEPTION_DISPOSITION vesk_seh_frame_handler(EXCEPTION_RECORD* record, void* establisher_frame,
                                             CONTEXT* machine, void* dispatcher_context);
}

template <typename Body>
void CallBody(void* body) {
  (*static_cast<Body*>(body))();
}

template <typename Body>
void GuardedCall(SehFilter filter, void* context, Body& body) {
  vesk_seh_guarded_call(&CallBody<Body>, &body, filter, context);
}

}  // namespace seh_detail
}  // namespace platform
}  // namespace vesk

#define VESK_SEH_FILTERED(filter, context, statement)                               \
  do {                                                                              \
    auto vesk_seh_body_ = [&]() { statement; };                                     \
    ::vesk::platform::seh_detail::GuardedCall((filter), (context), vesk_seh_body_); \
  } while (0)

#else
#error "no continuable-raise guard for this compiler and target"
#endif

#define VESK_SEH_CONTINUE(statement) \
  VESK_SEH_FILTERED(&::vesk::platform::SehContinueFilter, nullptr, statement)
