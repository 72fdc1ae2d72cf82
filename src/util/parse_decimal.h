// The strict decimal reader behind the integer ParseString overloads.
//
// It answers exactly as the C runtime procedure does (skip isspace() blanks; signed: refuse an
// empty rest, unsigned: refuse a first byte that isdigit() rejects; errno = 0; strtol-style
// conversion in base 10; errno != 0 refuses; every byte behind the number must be white space),
// with the same errno on every path, but reads the digits itself instead of calling the runtime's
// general-base conversion with its locale and base handling.
#pragma once

#include <cerrno>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/crt.h"

namespace vesk {
namespace util {
namespace detail {

enum class DigitRun { kNone, kValue, kOverflow };

// Reads the ASCII digits at p (the runtime's conversions know no other digits) into magnitude,
// which may not exceed cutoff * 10 + cutlim. On overflow it still walks over every digit, as the
// runtime's conversions do, and leaves magnitude alone. p ends behind the last digit.
template <typename U>
inline DigitRun ReadDigits(const unsigned char*& p, U cutoff, unsigned cutlim, U& magnitude) {
  unsigned digit = static_cast<unsigned>(*p) - '0';
  if (digit > 9) {
    return DigitRun::kNone;
  }
  U v = 0;
  do {
    if (v >= cutoff && (v > cutoff || digit > cutlim)) {
      do {
        ++p;
      } while (static_cast<unsigned>(*p) - '0' <= 9);
      return DigitRun::kOverflow;
    }
    v = static_cast<U>(v * 10 + digit);
    ++p;
    digit = static_cast<unsigned>(*p) - '0';
  } while (digit <= 9);
  magnitude = v;
  return DigitRun::kValue;
}

// True when every byte from p to the terminating NUL is white space.
inline bool OnlyBlanksLeft(const unsigned char* p) {
  for (; *p != '\0'; ++p) {
    if (platform::isspace(*p) == 0) {
      return false;
    }
  }
  return true;
}

// S is std::int32_t or std::int64_t: the range of the runtime conversion (strtol, _strtoi64).
template <typename S>
inline bool ParseSignedDecimal(const char* text, S& value) {
  static_assert(std::is_signed<S>::value, "signed conversion");
  using U = typename std::make_unsigned<S>::type;
  if (text == nullptr) {
    return false;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (platform::isspace(*p) != 0) {
    ++p;
  }
  if (*p == '\0') {
    return false;
  }
  errno = 0;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  // The largest magnitude is max for a positive number and max + 1 for a negative one; the last
  // digit of max is 7 for both widths, so cutlim stays a single digit.
  constexpr U kMax = static_cast<U>(std::numeric_limits<S>::max());
  U magnitude = 0;
  switch (ReadDigits<U>(p, kMax / 10, static_cast<unsigned>(kMax % 10) + (negative ? 1u : 0u),
                        magnitude)) {
    case DigitRun::kNone:
      return false;
    case DigitRun::kOverflow:
      errno = ERANGE;
      return false;
    case DigitRun::kValue:
      break;
  }
  if (!OnlyBlanksLeft(p)) {
    return false;
  }
  if (!negative) {
    value = static_cast<S>(magnitude);
  } else if (magnitude == 0) {
    value = 0;
  } else {
    value = static_cast<S>(-static_cast<S>(magnitude - 1) - 1);
  }
  return true;
}

// U is std::uint32_t or std::uint64_t: the range of the runtime conversion (strtoul, _strtoui64).
template <typename U>
inline bool ParseUnsignedDecimal(const char* text, U& value) {
  static_assert(std::is_unsigned<U>::value, "unsigned conversion");
  if (text == nullptr) {
    return false;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (platform::isspace(*p) != 0) {
    ++p;
  }
  // isdigit() of the locale decides whether the runtime is called at all; a byte it calls a digit
  // that is not an ASCII digit is then refused by the conversion, with errno 0.
  if (platform::isdigit(*p) == 0) {
    return false;
  }
  errno = 0;
  constexpr U kMax = std::numeric_limits<U>::max();
  U magnitude = 0;
  switch (ReadDigits<U>(p, kMax / 10, static_cast<unsigned>(kMax % 10), magnitude)) {
    case DigitRun::kNone:
      return false;
    case DigitRun::kOverflow:
      errno = ERANGE;
      return false;
    case DigitRun::kValue:
      break;
  }
  if (!OnlyBlanksLeft(p)) {
    return false;
  }
  value = magnitude;
  return true;
}

}  // namespace detail
}  // namespace util
}  // namespace vesk
