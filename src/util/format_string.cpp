// FormatString: printf-style formatting by the C runtime into a string of the exact length.
//
// Output that fits a stack buffer takes one formatting pass and no temporary allocation; longer
// output is counted with _vscprintf and then written straight into the result string, so every
// result is the first count bytes of the runtime's output whatever NUL bytes it holds.
#include <cstdarg>
#include <cstddef>

#include "platform/crt.h"
#include "vesk/util/text.h"

namespace vesk {
namespace util {
namespace {

constexpr std::size_t kStackBytes = 1024;

}  // namespace

NarrowString FormatString(const char* format, ...) {
  // The Microsoft runtimes hand a null format to their invalid-parameter handler, which may end
  // the process: refuse it before any runtime call.
  if (format == nullptr) {
    return NarrowString();
  }
  NarrowString result;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char stack[kStackBytes];
  // Microsoft rules: the length when the output fits in kStackBytes bytes (a NUL behind it is
  // not needed), -1 when it is longer or cannot be formatted.
  const int written = platform::_vsnprintf(stack, sizeof stack, format, args);
  va_end(args);
  try {
    if (written >= 0) {
      result.assign(stack, static_cast<std::size_t>(written));
    } else {
      va_list counting;
      va_copy(counting, again);
      const int count = platform::_vscprintf(format, counting);
      va_end(counting);
      if (count > 0) {
        // The writing pass gets count + 1 zeroed bytes, room for the output and its NUL; a pass
        // that stops short leaves NUL bytes behind it. The result is the first count bytes.
        const std::size_t size = static_cast<std::size_t>(count);
        result.assign(size + 1, '\0');
        platform::_vsnprintf(&result[0], size + 1, format, again);
        result.resize(size);
      }
    }
  } catch (...) {
    va_end(again);
    throw;
  }
  va_end(again);
  return result;
}

}  // namespace util
}  // namespace vesk
