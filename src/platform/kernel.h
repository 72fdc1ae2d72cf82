// The Windows kernel services the library stands on, in namespace vesk::platform.
//
// Library code calls them by their Windows names (platform::WaitForSingleObject(h, INFINITE)).
// Types and functions live in vesk::platform; the constants (INFINITE, WAIT_*, STILL_ACTIVE,
// TRUE, FALSE, EXCEPTION_CONTINUE_*) are macros, as in <windows.h>, on both backends.
// On Windows the backend is the real API; on Linux it is our own implementation with the
// same contract (src/platform/posix/).
#pragma once

#if defined(_WIN32)
#include "platform/win32/kernel_win32.h"
#else
#include "platform/posix/kernel_posix.h"
#endif
