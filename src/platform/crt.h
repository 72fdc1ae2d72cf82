// The C runtime services the library stands on, in namespace vesk::platform.
//
// strtol/strtoul read 32-bit values and _strtoi64/_strtoui64 64-bit values, with the Microsoft
// runtime's range rules and errno on every platform; _vscprintf counts a format's output and
// _vsnprintf writes it with the Microsoft return rules (the length when it fits, with a NUL only
// when there is room for one; -1 when it does not fit, the buffer then holding the first bytes
// and no NUL). Character classes and multibyte conversion follow the current C locale.
#pragma once

#if defined(_WIN32)
#include "platform/win32/crt_win32.h"
#else
#include "platform/posix/crt_posix.h"
#endif
