// What kernel.h and crt.h generate from their lists of calls.
//
// Every call becomes an inline function of vesk::platform. Built normally it calls the backend's
// function of the same name (vesk::platform::backend), so the compiled code is the backend call
// itself. Built with VESK_FAULT_SEAM it calls through an entry of a table of function pointers
// (vesk::platform::seam, defined in platform/seam.cpp), which tests patch to make calls fail. The
// two forms live in different inline namespaces, so objects of both builds can share a program
// without one copy of an inline function standing in for the other.
#pragma once

// One entry of a seam table: a pointer to a function of the call's type.
#define VESK_SEAM_ENTRY(result, name, parameters, arguments) result(*name) parameters;

// The call straight into the backend. The parentheses around the name keep a function-like macro
// of the C library from standing in for the function.
#define VESK_BACKEND_FORWARD(result, name, parameters, arguments) \
  inline result name parameters { return (backend::name)arguments; }

#if defined(VESK_FAULT_SEAM)
#define VESK_CALLS_NAMESPACE through_seam
#else
#define VESK_CALLS_NAMESPACE direct
#endif
