// ParseString for the integer types. long and unsigned long take the 32-bit ranges on every
// platform; the 16-bit and int overloads are range tests on top of the 32-bit readers.
#include <cstdint>

#include "util/parse_decimal.h"
#include "vesk/util/text.h"

namespace vesk {
namespace util {

bool ParseString(const char* text, long& value) {
  std::int32_t parsed;
  if (!detail::ParseSignedDecimal(text, parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

bool ParseString(const char* text, unsigned long& value) {
  std::uint32_t parsed;
  if (!detail::ParseUnsignedDecimal(text, parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

bool ParseString(const char* text, long long& value) {
  std::int64_t parsed;
  if (!detail::ParseSignedDecimal(text, parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

bool ParseString(const char* text, unsigned long long& value) {
  std::uint64_t parsed;
  if (!detail::ParseUnsignedDecimal(text, parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

bool ParseString(const char* text, int& value) {
  long parsed;
  if (!ParseString(text, parsed)) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

bool ParseString(const char* text, unsigned int& value) {
  unsigned long parsed;
  if (!ParseString(text, parsed)) {
    return false;
  }
  value = static_cast<unsigned int>(parsed);
  return true;
}

bool ParseString(const char* text, short& value) {
  long parsed;
  if (!ParseString(text, parsed)) {
    return false;
  }
  if (parsed < -32768 || parsed > 32767) {
    return false;
  }
  value = static_cast<short>(parsed);
  return true;
}

bool ParseString(const char* text, unsigned short& value) {
  unsigned long parsed;
  if (!ParseString(text, parsed)) {
    return false;
  }
  if (parsed > 65535) {
    return false;
  }
  value = static_cast<unsigned short>(parsed);
  return true;
}

}  // namespace util
}  // namespace vesk
