// FormatString's language on every leg: the Microsoft sizes, the wide conversions, C99 output and
// the formats it refuses, each with the same expected text on Linux and on Windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "util/text_locale.h"
#include "vesk/util/text.h"

// The tables pass the Microsoft sizes and 16-bit wide text, which the compiler's C99 format check
// does not know: that is how a caller silences it, too.
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-overflow"
#endif
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-invalid-specifier"
#endif

namespace {

using vesk::NarrowString;
using vesk::WideChar;
using vesk::util::FormatString;
using vesk_test::ScopedLocale;

struct Case {
  const char* label;
  NarrowString actual;
  NarrowString expected;
};

void Check(const Case* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(cases[i].actual, cases[i].expected) << cases[i].label;
  }
}

// The pointer in upper-case hex digits of the full pointer width.
NarrowString PointerDigits(const char* digits) {
  const NarrowString text(digits);
  return NarrowString(2 * sizeof(void*) - text.size(), '0') + text;
}

TEST(FormatStringLanguage, MicrosoftSizesReadTheirWidths) {
  const long long big = -5000000000LL;
  const Case cases[] = {
      {"I64d", FormatString("%I64d", big), "-5000000000"},
      {"I64d width, then %s", FormatString("%14I64d|%s", big, "x"), "   -5000000000|x"},
      {"I64d, then %d", FormatString("%I64d|%d", 1LL << 40, 9), "1099511627776|9"},
      {"I64u", FormatString("%I64u", std::numeric_limits<unsigned long long>::max()),
       "18446744073709551615"},
      {"I64X", FormatString("%I64X", 0x123456789ABCDEFULL), "123456789ABCDEF"},
      {"I32", FormatString("%I32d|%I32u|%I32x", -7, 4000000000u, 255u), "-7|4000000000|ff"},
      {"I",
       FormatString("%Id|%Iu|%Ix|%s", static_cast<std::ptrdiff_t>(-3), static_cast<std::size_t>(42),
                    static_cast<std::size_t>(255), "end"),
       "-3|42|ff|end"},
      {"C99 sizes",
       FormatString("%hhd|%hhu|%hd|%hu|%lld|%zu|%jd|%td", 300, 300, 70000, 70000, -1LL,
                    static_cast<std::size_t>(7), static_cast<std::intmax_t>(-8),
                    static_cast<std::ptrdiff_t>(9)),
       "44|44|4464|4464|-1|7|-8|9"},
      {"long", FormatString("%ld|%lu", -2147483647L - 1, 4294967295UL), "-2147483648|4294967295"},
      {"p", FormatString("%p", reinterpret_cast<void*>(0x39)), PointerDigits("39")},
      {"p with # and a field",
       FormatString("%#p|%-20p|", reinterpret_cast<void*>(0xAB), reinterpret_cast<void*>(0xAB)),
       "0X" + PointerDigits("AB") + "|" + PointerDigits("AB") +
           NarrowString(20 - 2 * sizeof(void*), ' ') + "|"},
      {"0 pads %s and %c", FormatString("%04s|%04c|%-04s|", "ab", 'x', "ab"), "00ab|000x|ab  |"},
      {"h on text", FormatString("%hs|%hc|%hS|%hC", "ab", 'c', "de", 'f'), "ab|c|de|f"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST(FormatStringLanguage, C99Output) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"two-digit exponents", FormatString("%e|%E|%g|%G", 1.5, 1.5, 1e-5, 1e100),
       "1.500000e+00|1.500000E+00|1e-05|1E+100"},
      {"inf and nan",
       FormatString("%f|%F|%e|%+G|%5f|%-5f|%05f", inf, inf, nan, -inf, nan, inf, inf),
       "inf|INF|nan|-INF|  nan|inf  |  inf"},
      {"correctly rounded", FormatString("%.0f|%.0f|%.0f|%.2f|%.20f", 0.5, 1.5, 2.5, 2.675, 0.1),
       "0|2|2|2.67|0.10000000000000000555"},
      {"exact expansion", FormatString("%.0f", 1e23), "99999999999999991611392"},
      {"the # flag", FormatString("%#.0f|%#.0e|%#g|%#x|%#o|%#.0o", 1.0, 1.0, 1.0, 255u, 8u, 0u),
       "1.|1.e+00|1.00000|0xff|010|0"},
      {"hex floats print the whole mantissa", FormatString("%a|%A|%.1a|%a", 1.5, -1.0, 1.25, 0.0),
       "0x1.8000000000000p+0|-0X1.0000000000000P+0|0x1.4p+0|0x0.0000000000000p+0"},
      {"long double", FormatString("%Lf|%.3Le|%Lg", 1.5L, 12345.678L, 0.0001L),
       "1.500000|1.235e+04|0.0001"},
      {"integer precision", FormatString("%.3d|%08.3d|%.0d|%+d|% d|%-5d|", -7, -7, 0, 5, 5, 5),
       "-007|    -007||+5| 5|5    |"},
      {"sign of zero", FormatString("%f|%+.1f", -0.0, 0.0), "-0.000000|+0.0"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

const WideChar kAb[] = {'a', 'b', 0};

TEST(FormatStringLanguage, WideTextIsSixteenBitUnitsInTheLocaleEncoding) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok());
  const wchar_t native[] = {L'x', L'y', 0};
  const WideChar* none = nullptr;
  const char* no_text = nullptr;
  const Case cases[] = {
      {"ws", FormatString("%ws", kAb), "ab"},
      {"S", FormatString("%S", kAb), "ab"},
      {"wc and C", FormatString("%wc|%C", WideChar{'A'}, WideChar{'B'}), "A|B"},
      {"ls and lc are wchar_t", FormatString("%ls|%lc", native, static_cast<wint_t>(L'z')), "xy|z"},
      {"fields", FormatString("%5ws|%-5S|%.1ws|%3wc|%05ws", kAb, kAb, kAb, WideChar{'q'}, kAb),
       "   ab|ab   |a|  q|000ab"},
      {"null text", FormatString("%ws|%s|%.3s", none, no_text, no_text), "(null)|(null)|(nu"},
      {"wide NUL", FormatString("a%wcb", WideChar{0}), NarrowString("a\0b", 3)},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST(FormatStringLanguage, WideTextTheLocaleCannotHoldFails) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok());
  const WideChar euro[] = {0x20AC, 0};
  const WideChar pair[] = {0xD83D, 0xDE00, 0};  // U+1F600
  const WideChar lone_high[] = {'a', 0xD800, 'b', 0};
  const WideChar lone_low[] = {0xDC00, 0};
  const WideChar high_at_end[] = {'a', 0xDBFF, 0};
  EXPECT_EQ(FormatString("%ws", euro), "");
  EXPECT_EQ(FormatString("%ws", pair), "");
  EXPECT_EQ(FormatString("%ws", lone_high), "");
  EXPECT_EQ(FormatString("%S", lone_low), "");
  EXPECT_EQ(FormatString("%ws", high_at_end), "");
  EXPECT_EQ(FormatString("%wc", WideChar{0xD800}), "");
  EXPECT_EQ(FormatString("%C", WideChar{0x20AC}), "");
  // The precision ends the text before the character that cannot be converted.
  EXPECT_EQ(FormatString("%.1ws", lone_high), "a");
}

TEST(FormatStringLanguage, Latin1LocaleEncodesWideTextAndGivesTheDecimalPoint) {
  ScopedLocale locale(vesk_test::kLatin1Locale);
  if (!locale.ok()) GTEST_SKIP() << vesk_test::MissingLocale(vesk_test::kLatin1Locale);
  const WideChar ete[] = {0xE9, 't', 0xE9, 0};
  const WideChar a_macron[] = {0x100, 0};
  EXPECT_EQ(FormatString("%ws|%wc|%C", ete, WideChar{0xE0}, WideChar{0xFC}), "\xE9t\xE9|\xE0|\xFC");
  EXPECT_EQ(FormatString("%ws", a_macron), "");
  EXPECT_EQ(FormatString("%.2f|%e|%.1a|%#.0f", 1.5, 1.5, 1.5, 2.0),
            "1,50|1,500000e+00|0x1,8p+0|2,");
}

// A format the engine cannot format is an empty result, and nothing behind the refused
// directive is read: the bad pointer after it is never touched.
TEST(FormatStringLanguage, RefusedFormatsGiveAnEmptyString) {
  int written = 0;
  const char* const bad = reinterpret_cast<const char*>(1);
  const Case cases[] = {
      {"%n", FormatString("ab%n", &written), ""},
      {"%hn", FormatString("ab%hn", &written), ""},
      {"unknown conversion", FormatString("a%qb%s", bad), ""},
      {"%m", FormatString("%m%s", bad), ""},
      {"lone %", FormatString("abc%"), ""},
      {"truncated width", FormatString("abc%5"), ""},
      {"truncated size", FormatString("abc%l"), ""},
      {"truncated I64", FormatString("abc%I64"), ""},
      {"flags on %%", FormatString("%5%"), ""},
      {"L on an integer", FormatString("%Ld%s", 5LL, bad), ""},
      {"w on an integer", FormatString("%wd%s", 5, bad), ""},
      {"h on a double", FormatString("%hf%s", 1.0, bad), ""},
      {"size on %p", FormatString("%lp%s", nullptr, bad), ""},
      {"positional", FormatString("%1$d%s", 5, bad), ""},
      {"grouping flag", FormatString("%'d%s", 5, bad), ""},
      {"width past INT_MAX", FormatString("%2147483648d%s", 5, bad), ""},
      {"precision past INT_MAX", FormatString("%.2147483648d%s", 5, bad), ""},
      {"INT_MIN width", FormatString("%*d%s", -2147483647 - 1, 5, bad), ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
  EXPECT_EQ(written, 0);
}

TEST(FormatStringLanguage, StarWidthAndPrecision) {
  EXPECT_EQ(FormatString("%*d|%-*d|%*d|", 4, 7, 4, 7, -4, 7), "   7|7   |7   |");
  EXPECT_EQ(FormatString("%.*f|%.*f|%*.*s|", 2, 1.0, -1, 1.0, 5, 2, "abc"), "1.00|1.000000|   ab|");
}

}  // namespace
