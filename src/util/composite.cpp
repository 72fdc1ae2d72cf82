// Utf8ToString and StringToUtf8: UTF-8 and the current C locale's multibyte encoding, through an
// intermediate wide string that lives only for the call.
#include <limits.h>
#include <stddef.h>

#include <vesk/util/string_convert.h>

namespace vesk {
namespace util {

NarrowString Utf8ToString(const char* text, int length) {
  const WideString wide = Utf8ToWideString(text, length);
  if (wide.size() > static_cast<size_t>(INT_MAX)) return NarrowString();
  return WideStringToString(wide.data(), static_cast<int>(wide.size()));
}

NarrowString Utf8ToString(const char* text) { return Utf8ToString(text, -1); }

NarrowString Utf8ToString(const NarrowString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return NarrowString();
  return Utf8ToString(text.data(), static_cast<int>(text.size()));
}

NarrowString StringToUtf8(const char* text, int length) {
  const WideString wide = StringToWideString(text, length);
  if (wide.size() > static_cast<size_t>(INT_MAX)) return NarrowString();
  return WideStringToUtf8(wide.data(), static_cast<int>(wide.size()));
}

NarrowString StringToUtf8(const char* text) { return StringToUtf8(text, -1); }

NarrowString StringToUtf8(const NarrowString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return NarrowString();
  return StringToUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace util
}  // namespace vesk
