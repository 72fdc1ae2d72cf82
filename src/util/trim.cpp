// Trim: strips the bytes that the current locale's isspace() calls white space from both ends.
#include <cstring>

#include "platform/crt.h"
#include "vesk/util/text.h"

namespace vesk {
namespace util {

NarrowString Trim(const char* text) {
  if (text == nullptr) {
    return NarrowString();
  }
  const unsigned char* first = reinterpret_cast<const unsigned char*>(text);
  while (*first != '\0' && platform::isspace(*first) != 0) {
    ++first;
  }
  if (*first == '\0') {
    return NarrowString();
  }
  // *first is not white space, so the backward walk stops at it at the latest.
  const unsigned char* last = first + std::strlen(reinterpret_cast<const char*>(first));
  while (platform::isspace(last[-1]) != 0) {
    --last;
  }
  return NarrowString(reinterpret_cast<const char*>(first), reinterpret_cast<const char*>(last));
}

NarrowString Trim(const NarrowString& text) { return Trim(text.c_str()); }

}  // namespace util
}  // namespace vesk
