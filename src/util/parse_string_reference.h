// The integer ParseString procedure written on the C runtime's own conversions (strtol, strtoul,
// _strtoi64, _strtoui64), step by step. The library's decimal reader must answer exactly like it,
// errno included; tests and the fuzz target compare the two. Not part of the module.
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/crt.h"

namespace vesk {
namespace util {
namespace reference {

// Convert is one of the runtime conversions; T its result type.
template <typename T, typename Convert>
inline bool ParseWithRuntime(const char* text, bool is_signed, Convert convert, T& value) {
  if (text == nullptr) return false;
  const char* start = text;
  while (platform::isspace(static_cast<unsigned char>(*start)) != 0) ++start;
  if (is_signed) {
    if (*start == '\0') return false;
  } else if (platform::isdigit(static_cast<unsigned char>(*start)) == 0) {
    return false;
  }
  errno = 0;
  char* end = nullptr;
  const T converted = convert(start, &end, 10);
  if (errno != 0) return false;
  for (const char* p = end; *p != '\0'; ++p) {
    if (platform::isspace(static_cast<unsigned char>(*p)) == 0) return false;
  }
  value = converted;
  return true;
}

inline bool ParseLong(const char* text, std::int32_t& value) {
  return ParseWithRuntime<std::int32_t>(text, true, platform::strtol, value);
}
inline bool ParseULong(const char* text, std::uint32_t& value) {
  return ParseWithRuntime<std::uint32_t>(text, false, platform::strtoul, value);
}
inline bool ParseInt64(const char* text, std::int64_t& value) {
  return ParseWithRuntime<std::int64_t>(text, true, platform::_strtoi64, value);
}
inline bool ParseUInt64(const char* text, std::uint64_t& value) {
  return ParseWithRuntime<std::uint64_t>(text, false, platform::_strtoui64, value);
}

// The 16-bit overloads: the 32-bit procedure, then a range test.
inline bool ParseShort(const char* text, std::int16_t& value) {
  std::int32_t parsed;
  if (!ParseLong(text, parsed) || parsed < -32768 || parsed > 32767) return false;
  value = static_cast<std::int16_t>(parsed);
  return true;
}
inline bool ParseUShort(const char* text, std::uint16_t& value) {
  std::uint32_t parsed;
  if (!ParseULong(text, parsed) || parsed > 65535) return false;
  value = static_cast<std::uint16_t>(parsed);
  return true;
}

}  // namespace reference
}  // namespace util
}  // namespace vesk
