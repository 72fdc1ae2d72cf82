// POSIX backend of the locale's encoding query: the C library's name for the codeset.
#pragma once

#include <langinfo.h>
#include <string.h>

namespace vesk {
namespace platform {

inline bool LocaleIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && ::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace platform
}  // namespace vesk
