// ToString and the byte-range ParseString: small conversions into a NarrowString.
#include <cstring>

#include "vesk/util/text.h"

namespace vesk {
namespace util {

NarrowString ToString(bool value) { return NarrowString(value ? "1" : "0"); }

NarrowString ToString(const NarrowString& text) { return text; }

NarrowString ParseString(const char* begin, const char* end) {
  if (begin == end) {
    return NarrowString();
  }
  const std::size_t size = static_cast<std::size_t>(end - begin);
  const void* nul = std::memchr(begin, '\0', size);
  const char* stop = nul != nullptr ? static_cast<const char*>(nul) : end;
  return NarrowString(begin, stop);
}

}  // namespace util
}  // namespace vesk
