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

struct Spec {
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

// Parses the specification behind a '%' (p points after it) and checks that its size suits its
// conversion. Returns the position after the conversion, or nullptr for a specification the
// engine refuses (%n included). Reads no argument. Inline, so that the fields stay in registers
// of the driver's loop.
inline const char* ParseSpec(const char* p, Spec& spec) {
  for (;; ++p) {
    if (*p == '-') {
      spec.minus = true;
    } else if (*p == '+') {
      spec.plus = true;
    } else if (*p == ' ') {
      spec.space = true;
    } else if (*p == '#') {
      spec.hash = true;
    } else if (*p == '0') {
      spec.zero = true;
    } else {
      break;
    }
  }
  if (*p == '*') {
    spec.width_from_argument = true;
    ++p;
  } else {
    long long width = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      width = width * 10 + (*p - '0');
      if (width > INT_MAX) return nullptr;
    }
    spec.width = static_cast<int>(width);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      spec.precision_from_argument = true;
      ++p;
    } else {
      long long precision = 0;
      for (; *p >= '0' && *p <= '9'; ++p) {
        precision = precision * 10 + (*p - '0');
        if (precision > INT_MAX) return nullptr;
      }
      spec.precision = static_cast<int>(precision);
    }
  }
  switch (*p) {
    case 'h':
      spec.size = p[1] == 'h' ? Size::kChar : Size::kShort;
      p += p[1] == 'h' ? 2 : 1;
      break;
    case 'l':
      spec.size = p[1] == 'l' ? Size::kLongLong : Size::kLong;
      p += p[1] == 'l' ? 2 : 1;
      break;
    case 'L':
      spec.size = Size::kLongDouble;
      ++p;
      break;
    case 'j':
      spec.size = Size::kIntMax;
      ++p;
      break;
    case 'z':
      spec.size = Size::kSizeT;
      ++p;
      break;
    case 't':
      spec.size = Size::kPtrDiff;
      ++p;
      break;
    case 'w':
      spec.size = Size::kWide;
      ++p;
      break;
    case 'I':
      if (p[1] == '3' && p[2] == '2') {
        spec.size = Size::kInt32;
        p += 3;
      } else if (p[1] == '6' && p[2] == '4') {
        spec.size = Size::kInt64;
        p += 3;
      } else {
        spec.size = Size::kPointer;
        ++p;
      }
      break;
    default:
      break;
  }
  const Size size = spec.size;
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
  spec.conversion = *p;
  return p + 1;
}

// The conversions, once their argument is read. Those that return bool answer false when the
// text cannot be formatted.
void FormatInteger(FormatSink& sink, const Spec& spec, bool negative, std::uint64_t magnitude);
void FormatPointer(FormatSink& sink, const Spec& spec, std::uintptr_t value);
bool FormatDouble(FormatSink& sink, const Spec& spec, double value);
bool FormatLongDouble(FormatSink& sink, const Spec& spec, long double value);
void FormatByte(FormatSink& sink, const Spec& spec, char byte);
void FormatBytes(FormatSink& sink, const Spec& spec, const char* text);
bool FormatWideChar(FormatSink& sink, const Spec& spec, wchar_t unit);
bool FormatWideChar16(FormatSink& sink, const Spec& spec, WideChar unit);
bool FormatWideText(FormatSink& sink, const Spec& spec, const wchar_t* text);
bool FormatWideText16(FormatSink& sink, const Spec& spec, const WideChar* text);

// Reads an integer argument of the specification's size, as the conversion's signedness says.
template <typename Args>
void ReadAndFormatInteger(FormatSink& sink, const Spec& spec, Args& args) {
  const bool is_signed = spec.conversion == 'd' || spec.conversion == 'i';
  auto emit_signed = [&](long long v) {
    const bool negative = v < 0;
    const auto magnitude =
        negative ? 0u - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    FormatInteger(sink, spec, negative, magnitude);
  };
  auto emit_unsigned = [&](unsigned long long v) { FormatInteger(sink, spec, false, v); };
  switch (spec.size) {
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
bool ReadAndConvert(FormatSink& sink, const Spec& spec, Args& args) {
  switch (spec.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      ReadAndFormatInteger(sink, spec, args);
      return true;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      if (spec.size == Size::kLongDouble) {
        return FormatLongDouble(sink, spec, args.template Get<long double>());
      }
      return FormatDouble(sink, spec, args.template Get<double>());
    case 'p':
      FormatPointer(sink, spec, reinterpret_cast<std::uintptr_t>(args.template Get<const void*>()));
      return true;
    case 'c':
    case 'C':
      if (spec.size == Size::kShort || (spec.size == Size::kNone && spec.conversion == 'c')) {
        FormatByte(sink, spec, static_cast<char>(args.template Get<int>()));
        return true;
      }
      if (spec.size == Size::kLong) {
        return FormatWideChar(sink, spec, static_cast<wchar_t>(args.template Get<PassedWint>()));
      }
      return FormatWideChar16(sink, spec, static_cast<WideChar>(args.template Get<int>()));
    default:  // 's', 'S'
      if (spec.size == Size::kShort || (spec.size == Size::kNone && spec.conversion == 's')) {
        FormatBytes(sink, spec, args.template Get<const char*>());
        return true;
      }
      if (spec.size == Size::kLong) {
        return FormatWideText(sink, spec, args.template Get<const wchar_t*>());
      }
      return FormatWideText16(sink, spec, args.template Get<const WideChar*>());
  }
}

// The engine: literal text is copied, each specification is parsed whole, then its '*' values
// and its argument are read and converted. Stops at the first specification it refuses.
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
    Spec spec;
    p = ParseSpec(p, spec);
    if (p == nullptr) return -1;
    if (spec.width_from_argument) {
      const int width = args.template Get<int>();
      if (width == INT_MIN) return -1;
      if (width < 0) spec.minus = true;
      spec.width = width < 0 ? -width : width;
    }
    if (spec.precision_from_argument) {
      const int precision = args.template Get<int>();
      spec.precision = precision < 0 ? -1 : precision;
    }
    if (!ReadAndConvert(sink, spec, args) || sink.failed()) return -1;
  }
  if (sink.failed()) return -1;
  return static_cast<int>(sink.length());
}

}  // namespace format
}  // namespace platform
}  // namespace vesk
