// POSIX backend of the C runtime's number conversions and formatting, with the Microsoft
// runtime's rules: 32-bit strtol/strtoul also where the host's long is 64 bits, a "0x" without a
// hex digit behind it read as no number, and the library's formatting engine behind _vscprintf
// and _vsnprintf with _vsnprintf's return values.
#include <errno.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/crt.h"
#include "platform/format.h"

namespace vesk {
namespace platform {
namespace {

// The digits of a number: its magnitude saturated at `limit + 1`, its sign, and where it ends.
struct Scan {
  std::uint64_t magnitude;
  bool negative;
  bool overflow;
  const char* end;  // after the last digit, or the start of the text when no digit was read
};

int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Reads white space (of the current locale), an optional sign, an optional 0x prefix for base 16
// (or base 0, which also takes a leading 0 as octal) and digits. `limit` is the largest magnitude
// the caller can represent; anything above sets `overflow`.
Scan ScanNumber(const char* text, int base, std::uint64_t limit) {
  Scan scan{0, false, false, text};
  if (text == nullptr || base < 0 || base == 1 || base > 36) return scan;
  const char* p = text;
  while (::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+' || *p == '-') {
    scan.negative = *p == '-';
    ++p;
  }
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // The Microsoft runtime reads a "0x" with no hex digit behind it as no number at all.
    if (DigitValue(static_cast<unsigned char>(p[2])) >= 16) return Scan{0, false, false, text};
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  const auto b = static_cast<std::uint64_t>(base);
  const char* digits = p;
  std::uint64_t value = 0;
  for (;; ++p) {
    const int d = DigitValue(static_cast<unsigned char>(*p));
    if (d >= base) break;
    if (!scan.overflow) {
      if (value > (limit - static_cast<std::uint64_t>(d)) / b) {
        scan.overflow = true;
      } else {
        value = value * b + static_cast<std::uint64_t>(d);
      }
    }
  }
  if (p == digits) return Scan{0, false, false, text};
  scan.magnitude = value;
  scan.end = p;
  return scan;
}

void SetEnd(char** end, const char* at) {
  if (end != nullptr) *end = const_cast<char*>(at);
}

template <typename Signed>
Signed ToSigned(const char* text, char** end, int base) {
  using Unsigned = typename std::make_unsigned<Signed>::type;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Signed>::max());
  // A negative number may reach one past the positive maximum.
  const Scan scan = ScanNumber(text, base, kMax + 1);
  SetEnd(end, scan.end);
  if (!scan.negative) {
    if (scan.overflow || scan.magnitude > kMax) {
      errno = ERANGE;
      return std::numeric_limits<Signed>::max();
    }
    return static_cast<Signed>(scan.magnitude);
  }
  if (scan.overflow) {
    errno = ERANGE;
    return std::numeric_limits<Signed>::min();
  }
  return static_cast<Signed>(static_cast<Unsigned>(0u - static_cast<Unsigned>(scan.magnitude)));
}

template <typename Unsigned>
Unsigned ToUnsigned(const char* text, char** end, int base) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Unsigned>::max());
  const Scan scan = ScanNumber(text, base, kMax);
  SetEnd(end, scan.end);
  if (scan.overflow) {
    // The Microsoft runtime answers 1, not the maximum, for a negative number out of range.
    errno = ERANGE;
    return scan.negative ? Unsigned{1} : std::numeric_limits<Unsigned>::max();
  }
  const auto value = static_cast<Unsigned>(scan.magnitude);
  // The Microsoft runtime negates a negative number in the unsigned type.
  return scan.negative ? static_cast<Unsigned>(0u - value) : value;
}

}  // namespace

namespace backend {

LONG strtol(const char* text, char** end, int base) { return ToSigned<LONG>(text, end, base); }

ULONG strtoul(const char* text, char** end, int base) { return ToUnsigned<ULONG>(text, end, base); }

std::int64_t _strtoi64(const char* text, char** end, int base) {
  return ToSigned<std::int64_t>(text, end, base);
}

std::uint64_t _strtoui64(const char* text, char** end, int base) {
  return ToUnsigned<std::uint64_t>(text, end, base);
}

int _vscprintf(const char* format, va_list args) {
  BoundedFormatSink counter(nullptr, 0);
  return FormatV(counter, format, args);
}

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  if (buffer == nullptr && count != 0) return -1;
  // A null buffer of size 0 asks for the length, as the Microsoft runtime answers it.
  BoundedFormatSink sink(buffer, count);
  const int length = FormatV(sink, format, args);
  if (length < 0) return -1;
  const auto needed = static_cast<size_t>(length);
  if (buffer == nullptr || needed < count) {
    if (buffer != nullptr) buffer[needed] = '\0';
    return length;
  }
  return needed == count ? length : -1;
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
