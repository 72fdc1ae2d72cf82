// What the library needs to know of the current C locale's encoding and number format, in
// namespace vesk::platform. Every call reads the locale at the time of the call.
//
// LocaleIsUtf8() is true when mbrtowc and wcrtomb of the current C locale convert UTF-8 with
// whole characters in a wchar_t, so that a whole-text UTF-8 conversion may stand in for one
// mbrtowc or wcrtomb call per character.
//
// LocaleDecimalPoint() is the locale's decimal point as a NUL-terminated byte text.
//
// EncodeCharacter(character, buffer, state) writes the multibyte form of one Unicode character
// (not a surrogate) into a buffer of MB_LEN_MAX bytes, as wcrtomb does, also for characters
// beyond U+FFFF where wchar_t holds 16 bits; it returns the length, or (size_t)-1 when the
// locale's encoding cannot represent the character exactly.
#pragma once

#if defined(_WIN32)
#include "platform/win32/codeset_win32.h"
#else
#include "platform/posix/codeset_posix.h"
#endif
