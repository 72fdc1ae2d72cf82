// The formatting engine's driver, generic over where its arguments come from, so that a test can
// hand it a recorded argument list and see every argument it reads. Args supplies
// `template <typename T> T Get()`, called with the promoted types of the C calling convention.
// Include platform/format.h for the engine itself; this header is for the engine's own code and
// its tests.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include <climits>
#include <cstdint>
#include <type_traits>

#include "platform/format.h"
#include "vesk/config.h"

namespace vesk {
namespace platform {
namespace format {

enum class Size : unsigned char {
  kNone,
  kChar,        // hh
  kShort,       // h
  kLong,        // l
  kLongLong,    // ll
  kIntMax,      // j
  kSizeT,       // z
  kPtrDiff,     // t
  kLongDouble,  // L
  kWide,        // w
  kPointer,     // I
  kInt32,       // I32
  kInt64,       // I64
};

struct Directive {
  bool minus = false;
  bool plus = false;
  bool space = false;
  bool hash = false;
  bool zero = false;
  bool width_from_argument = false;
  bool precision_from_argument = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Size size = Size::kNone;
  char conversion = '\0';
};

// Parses the directive behind a '%' (p points after it) and checks that its size suits its
// conversion. Returns the position after the conversion, or nullptr for a directive the
// engine refuses (%n included). Reads no argument. Inline, so that the fields stay in registers
// of the driver's loop.
inline const char* ParseDirective(const char* p, Directive& directive) {
  for (;; ++p) {
    if (*p == '-') {
      directive.minus = true;
    } else if (*p == '+') {
      directive.plus = true;
    } else if (*p == ' ') {
      directive.space = true;
    } else if (*p == '#') {
      directive.hash = true;
    } else if (*p == '0') {
      directive.zero = true;
    } else {
      break;
    }
  }
  if (*p == '*') {
    directive.width_from_argument = true;
    ++p;
  } else {
    long long width = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      width = width * 10 + (*p - '0');
      if (width > INT_MAX) return nullptr;
    }
    directive.width = static_cast<int>(width);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      directive.precision_from_argument = true;
      ++p;
    } else {
      long long precision = 0;
      for (; *p >= '0' && *p <= '9'; ++p) {
        precision = precision * 10 + (*p - '0');
        if (precision > INT_MAX) return nullptr;
      }
      directive.precision = static_cast<int>(precision);
    }
  }
  switch (*p) {
    case 'h':
      directive.size = p[1] == 'h' ? Size::kChar : Size::kShort;
      p += p[1] == 'h' ? 2 : 1;
      break;
    case 'l':
      directive.size = p[1] == 'l' ? Size::kLongLong : Size::kLong;
      p += p[1] == 'l' ? 2 : 1;
      break;
    case 'L':
      directive.size = Size::kLongDouble;
      ++p;
      break;
    case 'j':
      directive.size = Size::kIntMax;
      ++p;
      break;
    case 'z':
      directive.size = Size::kSizeT;
      ++p;
      break;
    case 't':
      directive.size = Size::kPtrDiff;
      ++p;
      break;
    case 'w':
      directive.size = Size::kWide;
      ++p;
      break;
    case 'I':
      if (p[1] == '3' && p[2] == '2') {
        directive.size = Size::kInt32;
        p += 3;
      } else if (p[1] == '6' && p[2] == '4') {
        directive.size = Size::kInt64;
        p += 3;
      } else {
        directive.size = Size::kPointer;
        ++p;
      }
      break;
    default:
      break;
  }
  const Size size = directive.size;
  bool valid = false;
  switch (*p) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      valid = size != Size::kLongDouble && size != Size::kWide;
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      valid = size == Size::kNone || size == Size::kLong || size == Size::kLongDouble;
      break;
    case 'c':
    case 'C':
    case 's':
    case 'S':
      valid =
          size == Size::kNone || size == Size::kShort || size == Size::kLong || size == Size::kWide;
      break;
    case 'p':
      valid = size == Size::kNone;
      break;
    default:  // %n, unknown conversions, the end of the format
      break;
  }
  if (!valid) return nullptr;
  directive.conversion = *p;
  return p + 1;
}

// The conversions, once their argument is read. Those that return bool answer false when the
// text cannot be formatted.
void FormatInteger(FormatSink& sink, const Directive& directive, bool negative,
                   std::uint64_t magnitude);
void FormatPointer(FormatSink& sink, const Directive& directive, std::uintptr_t value);
bool FormatDouble(FormatSink& sink, const Directive& directive, double value);
bool FormatLongDouble(FormatSink& sink, const Directive& directive, long double value);
void FormatByte(FormatSink& sink, const Directive& directive, char byte);
void FormatBytes(FormatSink& sink, const Directive& directive, const char* text);
bool FormatWideChar(FormatSink& sink, const Directive& directive, wchar_t unit);
bool FormatWideChar16(FormatSink& sink, const Directive& directive, WideChar unit);
bool FormatWideText(FormatSink& sink, const Directive& directive, const wchar_t* text);
bool FormatWideText16(FormatSink& sink, const Directive& directive, const WideChar* text);

// Reads an integer argument of the directive's size, as the conversion's signedness says.
template <typename Args>
void ReadAndFormatInteger(FormatSink& sink, const Directive& directive, Args& args) {
  const bool is_signed = directive.conversion == 'd' || directive.conversion == 'i';
  auto emit_signed = [&](long long v) {
    const bool negative = v < 0;
    const auto magnitude =
        negative ? 0u - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    FormatInteger(sink, directive, negative, magnitude);
  };
  auto emit_unsigned = [&](unsigned long long v) { FormatInteger(sink, directive, false, v); };
  switch (directive.size) {
    case Size::kChar:
      if (is_signed) {
        emit_signed(static_cast<signed char>(args.template Get<int>()));
      } else {
        emit_unsigned(static_cast<unsigned char>(args.template Get<unsigned>()));
      }
      break;
    case Size::kShort:
      if (is_signed) {
        emit_signed(static_cast<short>(args.template Get<int>()));
      } else {
        emit_unsigned(static_cast<unsigned short>(args.template Get<unsigned>()));
      }
      break;
    case Size::kLong:
      if (is_signed) {
        emit_signed(args.template Get<long>());
      } else {
        emit_unsigned(args.template Get<unsigned long>());
      }
      break;
    case Size::kLongLong:
    case Size::kInt64:
      if (is_signed) {
        emit_signed(args.template Get<long long>());
      } else {
        emit_unsigned(args.template Get<unsigned long long>());
      }
      break;
    case Size::kIntMax:
      if (is_signed) {
        emit_signed(args.template Get<std::intmax_t>());
      } else {
        emit_unsigned(args.template Get<std::uintmax_t>());
      }
      break;
    case Size::kSizeT:
    case Size::kPtrDiff:
    case Size::kPointer:
      // size_t and ptrdiff_t have one width; the conversion decides how the bits read.
      if (is_signed) {
        emit_signed(args.template Get<std::ptrdiff_t>());
      } else {
        emit_unsigned(args.template Get<std::size_t>());
      }
      break;
    default:  // none, I32
      if (is_signed) {
        emit_signed(args.template Get<int>());
      } else {
        emit_unsigned(args.template Get<unsigned>());
      }
      break;
  }
}

// wint_t as passed: promoted to int where it is narrower.
using PassedWint = std::conditional<(sizeof(wint_t) < sizeof(int)), int, wint_t>::type;

template <typename Args>
bool ReadAndConvert(FormatSink& sink, const Directive& directive, Args& args) {
  switch (directive.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      ReadAndFormatInteger(sink, directive, args);
      return true;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      if (directive.size == Size::kLongDouble) {
        return FormatLongDouble(sink, directive, args.template Get<long double>());
      }
      return FormatDouble(sink, directive, args.template Get<double>());
    case 'p':
      FormatPointer(sink, directive,
                    reinterpret_cast<std::uintptr_t>(args.template Get<const void*>()));
      return true;
    case 'c':
    case 'C':
      if (directive.size == Size::kShort ||
          (directive.size == Size::kNone && directive.conversion == 'c')) {
        FormatByte(sink, directive, static_cast<char>(args.template Get<int>()));
        return true;
      }
      if (directive.size == Size::kLong) {
        return FormatWideChar(sink, directive,
                              static_cast<wchar_t>(args.template Get<PassedWint>()));
      }
      return FormatWideChar16(sink, directive, static_cast<WideChar>(args.template Get<int>()));
    default:  // 's', 'S'
      if (directive.size == Size::kShort ||
          (directive.size == Size::kNone && directive.conversion == 's')) {
        FormatBytes(sink, directive, args.template Get<const char*>());
        return true;
      }
      if (directive.size == Size::kLong) {
        return FormatWideText(sink, directive, args.template Get<const wchar_t*>());
      }
      return FormatWideText16(sink, directive, args.template Get<const WideChar*>());
  }
}

// The engine: literal text is copied, each directive is parsed whole, then its '*' values
// and its argument are read and converted. Stops at the first directive it refuses.
template <typename Args>
int Run(FormatSink& sink, const char* format, Args& args) {
  const char* p = format;
  for (;;) {
    const char* literal = p;
    while (*p != '%' && *p != '\0') ++p;
    if (p != literal) sink.Put(literal, static_cast<size_t>(p - literal));
    if (*p == '\0') break;
    ++p;
    if (*p == '%') {
      sink.Put('%');
      ++p;
      continue;
    }
    Directive directive;
    p = ParseDirective(p, directive);
    if (p == nullptr) return -1;
    if (directive.width_from_argument) {
      const int width = args.template Get<int>();
      if (width == INT_MIN) return -1;
      if (width < 0) directive.minus = true;
      directive.width = width < 0 ? -width : width;
    }
    if (directive.precision_from_argument) {
      const int precision = args.template Get<int>();
      directive.precision = precision < 0 ? -1 : precision;
    }
    if (!ReadAndConvert(sink, directive, args) || sink.failed()) return -1;
  }
  if (sink.failed()) return -1;
  return static_cast<int>(sink.length());
}

}  // namespace format
}  // namespace platform
}  // namespace vesk
