// FormatString: the library's formatting engine straight into the result string.
//
// One pass over the arguments: the engine writes into the string's own storage and grows it as
// the output needs, so the result is exactly the output, NUL bytes included, on every leg.
#include <cstdarg>
#include <string>

#include "platform/format.h"
#include "vesk/util/text.h"

namespace vesk {
namespace util {

NarrowString FormatString(const char* format, ...) {
  NarrowString result;
  if (format == nullptr) return result;
  va_list args;
  va_start(args, format);
  try {
    platform::FormatToString(result, format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return result;
}

}  // namespace util
}  // namespace vesk
