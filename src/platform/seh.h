// The continuable-raise guard: runs a statement (a RaiseException call) inside a frame handler,
// so that an exception raised there resumes after the raise instead of ending the process.
//
//   VESK_SEH_FILTERED(filter, context, statement)
//     Runs `statement` with a frame handler that calls filter(pointers, context) for every
//     continuable exception raised inside it (after the vectored handlers declined it). A filter
//     result of EXCEPTION_CONTINUE_EXECUTION resumes execution where the exception was raised;
//     any other result passes the exception on to the enclosing frame handlers. `statement`
//     must not throw a C++ exception.
//   VESK_SEH_CONTINUE(statement)
//     The same with a filter that resumes every continuable exception (what __except(-1) does).
//   platform::RaiseContinuable(code, argument_count, arguments)
//     Raises a continuable exception with exception flags 0 inside VESK_SEH_CONTINUE; returns
//     once a handler (vectored or the guard's own) has resumed execution.
//
// Filters have the type platform::SehFilter: LONG (*)(EXCEPTION_POINTERS*, void* context).
// On Windows the guard is a real structured exception handler; on Linux it is a frame of the
// kernel layer's per-thread handler stack.
#pragma once

#include "platform/kernel.h"

namespace vesk {
namespace platform {

using SehFilter = LONG (*)(EXCEPTION_POINTERS* pointers, void* context);

// The guard's default filter: resume every exception that it is offered (the guard offers only
// continuable ones).
inline LONG SehContinueFilter(EXCEPTION_POINTERS*, void*) { return EXCEPTION_CONTINUE_EXECUTION; }

}  // namespace platform
}  // namespace vesk

#if defined(_WIN32)
#include "platform/win32/seh.h"
#else
#include "platform/posix/seh.h"
#endif

namespace vesk {
namespace platform {

inline void RaiseContinuable(DWORD code, DWORD argument_count, const ULONG_PTR* arguments) {
  VESK_SEH_CONTINUE(RaiseException(code, 0, argument_count, arguments));
}

}  // namespace platform
}  // namespace vesk
