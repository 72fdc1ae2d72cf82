// POSIX backend of the locale's encoding queries: the C library's names for the codeset and the
// radix character, and wcrtomb, whose wchar_t holds any character.
#pragma once

#include <langinfo.h>
#include <string.h>
#include <wchar.h>

#include "platform/crt.h"

namespace vesk {
namespace platform {

inline bool LocaleIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && ::strcmp(codeset, "UTF-8") == 0;
}

inline const char* LocaleDecimalPoint() { return ::nl_langinfo(RADIXCHAR); }

inline size_t EncodeCharacter(char32_t character, char* buffer, mbstate_t* state) {
  return platform::wcrtomb(buffer, static_cast<wchar_t>(character), state);
}

}  // namespace platform
}  // namespace vesk
