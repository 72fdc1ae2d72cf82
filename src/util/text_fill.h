// A string written in place: the text utilities write their result straight into the string's
// own storage, once, where the standard library allows it (resize_and_overwrite); otherwise the
// storage is cleared first and then written.
#pragma once

#include <cstddef>
#include <string>

#include "vesk/config.h"

namespace vesk {
namespace util {

// A string of the bytes that fill(char* out) writes to out[0..n) and of the length n it returns,
// n <= capacity.
template <typename Fill>
NarrowString FilledString(std::size_t capacity, Fill fill) {
  NarrowString result;
#if defined(__cpp_lib_string_resize_and_overwrite)
  result.resize_and_overwrite(capacity, [&fill](char* out, std::size_t) { return fill(out); });
#else
  result.resize(capacity);
  result.resize(fill(&result[0]));
#endif
  return result;
}

}  // namespace util
}  // namespace vesk
