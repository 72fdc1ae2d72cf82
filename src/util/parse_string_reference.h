// The integer ParseString procedure written on the C runtime's own conversions (strtol, strtoul,
// _strtoi64, _strtoui64), step by step. The library's decimal reader must answer exactly like it,
// errno included; tests and the fuzz target compare the two. Not part of the module.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/crt.h"

namespace vesk {
namespace util {
namespace reference {

// Wine's msvcrt sets errno to EILSEQ when the digit loop of its conversions reads a byte >= 0x80
// (it hands the byte to tolower as a negative char); the Microsoft runtime and glibc leave errno
// alone there, and the contract of the conversions says errno reports a range error only. Where
// the runtime does this, the conversion is handed the text only up to the end of its sign and
// ASCII digit run, so that it never looks at the byte behind the number; the value, the end of
// the number and the range error still come from the runtime.
inline bool RuntimeFlagsHighBytes() {
  static const bool flags = [] {
    const int saved = errno;
    errno = 0;
    char* end = nullptr;
    platform::strtol("0\x80", &end, 10);
    const bool set = errno != 0;
    errno = saved;
    return set;
  }();
  return flags;
}

// Convert is one of the runtime conversions; T its result type.
template <typename T, typename Convert>
inline bool ParseWithRuntime(const char* text, bool is_signed, Convert convert, T& value) {
  if (text == nullptr) {
    return false;
  }
  const char* start = text;
  while (platform::isspace(static_cast<unsigned char>(*start)) != 0) {
    ++start;
  }
  if (is_signed) {
    if (*start == '\0') {
      return false;
    }
  } else if (platform::isdigit(static_cast<unsigned char>(*start)) == 0) {
    return false;
  }
  const char* end = nullptr;
  T converted;
  if (RuntimeFlagsHighBytes()) {
    const char* stop = start;
    if (*stop == '+' || *stop == '-') {
      ++stop;
    }
    while (*stop >= '0' && *stop <= '9') {
      ++stop;
    }
    const std::string run(start, stop);
    char* run_end = nullptr;
    errno = 0;
    converted = convert(run.c_str(), &run_end, 10);
    end = start + (run_end - run.c_str());
  } else {
    char* text_end = nullptr;
    errno = 0;
    converted = convert(start, &text_end, 10);
    end = text_end;
  }
  if (errno != 0) {
    return false;
  }
  for (const char* p = end; *p != '\0'; ++p) {
    if (platform::isspace(static_cast<unsigned char>(*p)) == 0) {
      return false;
    }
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
  if (!ParseLong(text, parsed) || parsed < -32768 || parsed > 32767) {
    return false;
  }
  value = static_cast<std::int16_t>(parsed);
  return true;
}
inline bool ParseUShort(const char* text, std::uint16_t& value) {
  std::uint32_t parsed;
  if (!ParseULong(text, parsed) || parsed > 65535) {
    return false;
  }
  value = static_cast<std::uint16_t>(parsed);
  return true;
}

}  // namespace reference
}  // namespace util
}  // namespace vesk
