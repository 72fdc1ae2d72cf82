// Windows backend of the C runtime services: the Microsoft runtime's own functions.
#pragma once

#include <ctype.h>
#include <process.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "platform/win32/kernel_win32.h"

namespace vesk {
namespace platform {

// long is 32 bits here, so the runtime's functions already have the contract's widths.
using ::_beginthreadex;
using ::_strtoi64;
using ::_strtoui64;
using ::_vscprintf;
using ::_vsnprintf;
using ::isdigit;
using ::isspace;
using ::mbrtowc;
using ::strtol;
using ::strtoul;
using ::tolower;
using ::toupper;
// Our own: the current locale's code page without best-fit substitution; a character the code
// page does not hold exactly gives (size_t)-1 with errno EILSEQ (wcrtomb_win32.cpp).
size_t wcrtomb(char* buffer, wchar_t wide, mbstate_t* state);

}  // namespace platform
}  // namespace vesk
