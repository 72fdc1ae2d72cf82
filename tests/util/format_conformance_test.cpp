// The printf behaviours that Windows code relies on, as one table that every leg runs with the
// same expected text. On Windows the Microsoft runtime itself (ucrtbase, its current printf) is
// the oracle: each case it can format is also run through it there and must give that text, so a
// wrong expectation fails the Windows leg rather than teaching the engine a wrong rule.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "vesk/util/text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// The table passes the Microsoft sizes and formats the engine refuses on purpose.
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-invalid-specifier"
#else
#pragma GCC diagnostic ignored "-Wformat-overflow"
#endif

namespace {

using vesk::NarrowString;
using vesk::WideChar;
using vesk::util::FormatString;

// What the Microsoft runtime prints for a format, when there is one to ask.
struct RuntimeText {
  bool available;
  NarrowString text;
};

#if defined(_WIN32)
// ucrtbase's common entry of the sprintf family, with the options of C99's snprintf.
using CommonVsprintf = int(__cdecl*)(unsigned long long options, char* buffer, size_t count,
                                     const char* format, void* locale, va_list args);
constexpr unsigned long long kStandardSnprintfBehaviour = 2;

CommonVsprintf RuntimeEntry() {
  static const CommonVsprintf entry = [] {
    HMODULE module = ::LoadLibraryA("ucrtbase.dll");
    return module == nullptr ? nullptr
                             : reinterpret_cast<CommonVsprintf>(reinterpret_cast<void*>(
                                   ::GetProcAddress(module, "__stdio_common_vsprintf")));
  }();
  return entry;
}

RuntimeText Runtime(const char* format, ...) {
  const CommonVsprintf entry = RuntimeEntry();
  if (entry == nullptr) return {false, {}};
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int count = entry(kStandardSnprintfBehaviour, buffer, sizeof buffer, format, nullptr, args);
  va_end(args);
  if (count < 0 || static_cast<size_t>(count) >= sizeof buffer) return {true, "<failed>"};
  return {true, NarrowString(buffer, static_cast<size_t>(count))};
}
#else
RuntimeText Runtime(const char*, ...) { return {false, {}}; }
#endif

RuntimeText NoRuntime(const char*, ...) { return {false, {}}; }

struct Case {
  const char* call;
  NarrowString expected;
  NarrowString actual;
  bool ask_runtime;
  RuntimeText runtime;
};

void Check(const Case* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(c.actual, c.expected) << c.call;
#if defined(_WIN32)
    // The Windows leg always has ucrtbase to ask: an expectation it never checked proves nothing.
    if (c.ask_runtime) {
      EXPECT_TRUE(c.runtime.available) << "no ucrtbase.dll __stdio_common_vsprintf for " << c.call;
    }
#endif
    if (c.runtime.available) {
      EXPECT_EQ(c.runtime.text, c.expected) << "the Microsoft runtime on " << c.call;
    }
  }
}

// A case checked against the Microsoft runtime on Windows, and one that is not: the runtime
// reads long double as double, and it hands refused formats to its invalid-parameter handler.
#define VESK_CASE(expected, ...) \
  Case { #__VA_ARGS__, expected, FormatString(__VA_ARGS__), true, Runtime(__VA_ARGS__) }
#define VESK_ENGINE_CASE(expected, ...) \
  Case { #__VA_ARGS__, expected, FormatString(__VA_ARGS__), false, NoRuntime(__VA_ARGS__) }

const long long kMinus100 = -100;
const long long kHundred = 100;
const long long kMinusOne = -1;

TEST(FormatConformance, SixtyFourBitIntegers) {
  const long long wrapped = static_cast<long long>(0xFFFFFFFFULL * 0xFFFFFFFFULL);
  const Case cases[] = {
      VESK_CASE("-8589934591", "%I64d", wrapped),
      VESK_CASE("    +100", "%+8I64d", kHundred),
      VESK_CASE("+00000100", "%+.8I64d", kHundred),
      VESK_CASE(" +00000100", "%+10.8I64d", kHundred),
      VESK_CASE("-00100", "%-1.5I64d", kMinus100),
      VESK_CASE("  100| -100", "%5I64d|%5I64d", kHundred, kMinus100),
      VESK_CASE("100  |-100 ", "%-5I64d|%-5I64d", kHundred, kMinus100),
      VESK_CASE("00100|-00100", "%-.5I64d|%-.5I64d", kHundred, kMinus100),
      VESK_CASE("00100   |-00100  ", "%-8.5I64d|%-8.5I64d", kHundred, kMinus100),
      VESK_CASE("00100|-0100", "%05I64d|%05I64d", kHundred, kMinus100),
      VESK_CASE(" 100|-100", "% I64d|% I64d", kHundred, kMinus100),
      VESK_CASE("  100| -100", "% 5I64d|% 5I64d", kHundred, kMinus100),
      VESK_CASE(" 00100|-00100", "% .5I64d|% .5I64d", kHundred, kMinus100),
      VESK_CASE("   00100|  -00100", "% 8.5I64d|% 8.5I64d", kHundred, kMinus100),
      VESK_CASE("|", "%.0I64d|", 0LL),
      VESK_CASE(" 0x00ffffffffffffff9c", "%#+21.18I64x", kMinus100),
      VESK_CASE("0001777777777777777777634", "%#.25I64o", kMinus100),
      VESK_CASE(" 01777777777777777777634", "%#+24.20I64o", kMinus100),
      VESK_CASE("0X00000FFFFFFFFFFFFFF9C", "%#+18.21I64X", kMinus100),
      VESK_CASE("001777777777777777777634", "%#+20.24I64o", kMinus100),
      VESK_CASE("   0018446744073709551615", "%#+25.22I64u", kMinusOne),
      VESK_CASE("     0000018446744073709551615", "%#+30.25I64u", kMinusOne),
      VESK_CASE("  -0000000000000000000001", "%+#25.22I64d", kMinusOne),
      VESK_CASE("00144   ", "%#-8.5I64o", kHundred),
      VESK_CASE("+00100  ", "%#-+ 08.5I64d", kHundred),
      VESK_CASE(NarrowString(79, '0') + "1", "%.80I64d", 1LL),
      VESK_CASE(" " + NarrowString(79, '0') + "1", "% .80I64d", 1LL),
      VESK_CASE(" " + NarrowString(79, '0') + "1", "% .80d", 1),
      // A 64-bit argument read at its width keeps every later argument in place.
      VESK_CASE("   -5000000000|x|7", "%14I64d|%s|%d", -5000000000LL, "x", 7),
      VESK_CASE("-8589934591|7", "%lld|%d", wrapped, 7),
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST(FormatConformance, OtherIntegerSizes) {
  const Case cases[] = {
      VESK_CASE("-7|4000000000|ff|1", "%I32d|%I32u|%I32x|%d", -7, 4000000000u, 255u, 1),
      VESK_CASE("ff|-3|1", "%Ix|%Id|%d", static_cast<std::size_t>(255),
                static_cast<std::ptrdiff_t>(-3), 1),
      VESK_CASE("1|-1|9", "%zx|%jd|%td", static_cast<std::size_t>(1),
                static_cast<std::intmax_t>(-1), static_cast<std::ptrdiff_t>(9)),
      VESK_CASE("2345|45", "%hx|%hhx", 0x12345, 0x45),
      // hh is char, as in C99 and Microsoft's runtime of today; Wine's ucrtbase still reads it as
      // h, so it is not asked.
      VESK_ENGINE_CASE("23|-1", "%hhx|%hhd", 0x123, 0x1FF),
      VESK_CASE(" 1|+1", "% d|%+ d", 1, 1),
      VESK_CASE("2|1234", "%-1d|%3d", 2, 1234),
      VESK_CASE("-1|1|+1", "%-i|%-i|%+i", -1, 1, 1),
      VESK_CASE("12|4294967295", "%o|%u", 10, -1),
      VESK_CASE("0x0000000001|000000000000", "%#012x|%#012x", 1, 0),
      VESK_CASE("0x00000001|00000000", "%#04.8x|%#04.8x", 1, 0),
      VESK_CASE("0x01    |00      ", "%#-08.2x|%#-08.2x", 1, 0),
      VESK_CASE("0x1||", "%#.0x|%#.0x|", 1, 0),
      VESK_CASE("00000001|01|0", "%#08o|%#o|%#o", 1, 1, 0),
      VESK_CASE("%0|%", "%%0|%%"),
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

NarrowString Pointer(const char* prefix, const char* digits) {
  const NarrowString text(digits);
  return prefix + NarrowString(2 * sizeof(void*) - text.size(), '0') + text;
}

TEST(FormatConformance, Pointers) {
  void* const p = reinterpret_cast<void*>(0x39);
  const NarrowString wide_field = Pointer("", "39") + NarrowString(20 - 2 * sizeof(void*), ' ');
  const Case cases[] = {
      VESK_CASE(Pointer("", "39"), "%p", p),
      VESK_CASE(Pointer("0X", "39"), "%#p", p),
      VESK_CASE(Pointer("", "ABCD"), "%p", reinterpret_cast<void*>(0xABCD)),
      VESK_CASE(wide_field + "|", "%-20p|", p),
      VESK_CASE(Pointer("", "0"), "%p", static_cast<void*>(nullptr)),
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

const WideChar kWide[] = {'w', 'i', 'd', 'e', 0};

TEST(FormatConformance, TextAndCharacters) {
  const char* const none = nullptr;
  const Case cases[] = {
      VESK_CASE("0foo|f|foo", "%04s|%.1s|%s", "foo", "foo", "foo"),
      VESK_CASE("(null)", "%s", none),
      VESK_CASE("%%%%", "%s", "%%%%"),
      VESK_CASE("wide|wide", "%S|%ws", kWide, kWide),
      VESK_CASE("wide      |      wide|   ", "%-10ws|%10ws|%3.0ws", kWide, kWide, kWide),
      VESK_CASE("  a|0001|1   ", "%3c|%04c|%-04c", 'a', '1', '1'),
      VESK_CASE(NarrowString("x\0x", 3), "x%cx", 0),
      VESK_CASE("A|B|c|de", "%C|%wc|%hc|%hs", WideChar{'A'}, WideChar{'B'}, 'c', "de"),
      VESK_CASE("   ab|ab   ", "%*.*s|%-*s", 5, 2, "abc", 5, "ab"),
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST(FormatConformance, FloatingPoint) {
  const double number = 789456123;
  const Case cases[] = {
      VESK_CASE(" +7.894561230000000e+08", "%+#23.15e", number),
      VESK_CASE("7.894561230000000e+08  ", "%-#23.15e", number),
      VESK_CASE("  7.894561230000000e+08", "%#23.15e", number),
      VESK_CASE("8.e+08", "%#1.1g", number),
      VESK_CASE("8.6000|0.600000|1", "%2.4f|%0f|%.0f", 8.6, 0.6, 0.6),
      VESK_CASE("8.6000e+00| 8.6000e+00|-8.6000e+00", "%2.4e|% 2.4e|% 2.4e", 8.6, 8.6, -8.6),
      VESK_CASE(" 0008.6000e+00|+8.6000e+00|8.6", "% 014.4e|%+2.4e|%2.4g", 8.6, 8.6, 8.6),
      VESK_CASE("0.333333333333333314829616256247", "%.30f", 1.0 / 3),
      VESK_CASE("1592399.000000000000000000000000000000", "%.30f", 1592399.0),
      VESK_CASE("2|3|0.1|-2", "%.0f|%.0f|%.1f|%.0f", 1.5, 2.5000001, 0.15, -1.5),
      // An exact half rounds to even, as C99 and Microsoft's runtime since Windows 10 2004 round
      // it; Wine's ucrtbase still rounds it away from zero, so it is not asked.
      VESK_ENGINE_CASE("0|2|-2|0.12", "%.0f|%.0f|%.0f|%.2f", 0.5, 2.5, -2.5, 0.125),
      VESK_CASE("0.000000e+00|1e-05|100000|1e+06", "%e|%g|%g|%g", 0.0, 1e-5, 1e5, 1e6),
      VESK_CASE("-0.000000|-0", "%f|%g", -0.0, -0.0),
      VESK_CASE("0x1.0000000000000p+0|0x1.4p+0|-0X1.8P+1", "%a|%.1a|%.1A", 1.0, 1.25, -3.0),
      VESK_CASE("1.797693e+308|4.940656e-324", "%e|%e", 1.7976931348623157e308,
                4.9406564584124654e-324),
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST(FormatConformance, InfinityAndNotANumber) {
  const double inf = std::numeric_limits<double>::infinity();
  // A quiet NaN with a clear sign bit: the runtime spells the negative one that x86 makes of
  // 0 * inf as "-nan(ind)", where the engine prints "-nan" as C99 does.
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      VESK_CASE("inf|INF|-inf|   inf", "%f|%F|%e|%6g", inf, inf, -inf, inf),
      VESK_CASE("nan|NAN", "%f|%E", quiet, quiet),
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// The engine gives the same text for long double on every leg; the runtime reads %L as a double,
// while MinGW's compiler passes the x87 form, so it is not asked.
TEST(FormatConformance, LongDouble) {
  const Case cases[] = {
      VESK_ENGINE_CASE("1.500000|1.235e+04|0.0001", "%Lf|%.3Le|%Lg", 1.5L, 12345.678L, 0.0001L),
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// Formats the engine refuses: an empty result and no argument behind the refusal read. The old
// msvcrt printed these literally and the current runtime hands them to its invalid-parameter
// handler, so no runtime is asked.
TEST(FormatConformance, RefusedFormats) {
  const char* const bad = reinterpret_cast<const char*>(1);
  const Case cases[] = {
      VESK_ENGINE_CASE("", "%_1I64d%s", kHundred, bad),
      VESK_ENGINE_CASE("", "%I%s", bad),
      VESK_ENGINE_CASE("", "%Iq%s", bad),
      VESK_ENGINE_CASE("", "%Ihd%s", bad),
      VESK_ENGINE_CASE("", "%I0d%s", 1, bad),
      VESK_ENGINE_CASE("", "%I64D%s", kMinusOne, bad),
      VESK_ENGINE_CASE("", "%w0s%s", kWide, bad),
      VESK_ENGINE_CASE("", "%w-s%s", kWide, bad),
      VESK_ENGINE_CASE("", "%Ls%s", "not wide", bad),
      VESK_ENGINE_CASE("", "%b%s", bad),
      VESK_ENGINE_CASE("", "%3h%s", 1, bad),
      VESK_ENGINE_CASE("", "%k%m%q%r%t%v%y%z"),
      VESK_ENGINE_CASE("", "%w%s", 0, bad),
      VESK_ENGINE_CASE("", "%H%s", bad),
      VESK_ENGINE_CASE("", "%#+ -03whlls%s", kWide, bad),
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
