// Which multibyte encoding the current C locale uses, as far as the library needs to know, in
// namespace vesk::platform.
//
// LocaleIsUtf8() is true when mbrtowc and wcrtomb of the current C locale convert UTF-8 with
// whole characters in a wchar_t, so that a whole-text UTF-8 conversion may stand in for one
// mbrtowc or wcrtomb call per character. It reads the locale at the time of the call.
#pragma once

#if defined(_WIN32)
#include "platform/win32/codeset_win32.h"
#else
#include "platform/posix/codeset_posix.h"
#endif
