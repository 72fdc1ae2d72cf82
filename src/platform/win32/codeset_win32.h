// Windows backend of the locale's encoding queries.
#pragma once

#include <locale.h>
#include <stddef.h>
#include <wchar.h>

namespace vesk {
namespace platform {

// Always false: wchar_t holds one 16-bit unit here, so the runtime's wcrtomb takes each unit of a
// surrogate pair by itself, and its setlocale offers no UTF-8 code page to begin with. Every
// locale conversion therefore goes one character at a time.
inline bool LocaleIsUtf8() { return false; }

inline const char* LocaleDecimalPoint() { return ::localeconv()->decimal_point; }

// Characters up to U+FFFF go through the backend's exact wcrtomb; those beyond are converted as a
// surrogate pair by the locale's code page, again without best-fit substitutes (codeset_win32.cpp).
size_t EncodeCharacter(char32_t character, char* buffer, mbstate_t* state);

}  // namespace platform
}  // namespace vesk
