// ParseString for bool: one of six words, compared after Trim and ToLower.
#include "vesk/util/text.h"

namespace vesk {
namespace util {

bool ParseString(const char* text, bool& value) {
  if (text == nullptr) {
    return false;
  }
  const NarrowString word = ToLower(Trim(text));
  if (word == "0" || word == "false" || word == "no") {
    value = false;
    return true;
  }
  if (word == "1" || word == "true" || word == "yes") {
    value = true;
    return true;
  }
  return false;
}

}  // namespace util
}  // namespace vesk
