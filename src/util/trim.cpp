// Trim: strips the bytes that the current locale's isspace() calls white space from both ends.
//
// White space is read from the runtime's class table of the calling thread's current locale
// (platform/crt.h), asked again at every call. The string form copies the kept bytes once,
// stopping at a NUL inside them, which ends the text there.
#include <cstddef>
#include <cstring>

#include "platform/crt.h"
#include "util/copy_to_nul.h"
#include "util/text_fill.h"
#include "vesk/util/text.h"

namespace vesk {
namespace util {
namespace {

inline bool IsSpace(const unsigned short* classes, unsigned char b) {
  return (classes[b] & platform::kSpaceClass) != 0;
}

}  // namespace

NarrowString Trim(const char* text) {
  if (text == nullptr) {
    return NarrowString();
  }
  const unsigned short* classes = platform::_space_classes();
  const unsigned char* first = reinterpret_cast<const unsigned char*>(text);
  while (*first != '\0' && IsSpace(classes, *first)) {
    ++first;
  }
  if (*first == '\0') {
    return NarrowString();
  }
  // *first is not white space, so the backward walk stops at it at the latest.
  const unsigned char* last = first + std::strlen(reinterpret_cast<const char*>(first));
  while (IsSpace(classes, last[-1])) {
    --last;
  }
  return NarrowString(reinterpret_cast<const char*>(first), reinterpret_cast<const char*>(last));
}

NarrowString Trim(const NarrowString& text) {
  const unsigned short* classes = platform::_space_classes();
  const unsigned char* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = begin + text.size();
  const unsigned char* first = begin;
  // The NUL test comes second: it is reached only for bytes the table calls white space.
  while (first != end && IsSpace(classes, *first) && *first != '\0') {
    ++first;
  }
  if (first == end || *first == '\0') {
    return NarrowString();
  }
  // As if there were no NUL inside: the backward walk from the end stops at *first at the latest
  // (it is not white space; neither is a NUL).
  const unsigned char* last = end;
  while (IsSpace(classes, last[-1])) {
    --last;
  }
  const std::size_t length = static_cast<std::size_t>(last - first);
  const char* kept = reinterpret_cast<const char*>(first);
  return FilledString(length, [&](char* out) {
    std::size_t n = CopyToNul(out, kept, length);
    if (n < length) {
      // A NUL ends the text inside the kept bytes: the white space before it goes too. kept[0]
      // is neither NUL nor white space, so n stays at least 1.
      while (IsSpace(classes, static_cast<unsigned char>(kept[n - 1]))) {
        --n;
      }
    }
    return n;
  });
}

}  // namespace util
}  // namespace vesk
