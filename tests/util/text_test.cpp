// Tests of the text utilities: Trim, ToUpper/ToLower, the integer and boolean ParseString,
// ToString, the byte-range ParseString and FormatString.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "util/text_locale.h"
#include "vesk/util/text.h"

namespace {

using vesk::NarrowString;
using vesk::util::FormatString;
using vesk::util::ParseString;
using vesk::util::ToLower;
using vesk::util::ToString;
using vesk::util::ToUpper;
using vesk::util::Trim;
using vesk_test::LocaleChoice;
using vesk_test::ScopedLocale;

// Bytes 1..255 in order, `copies` times: every byte that a NUL-terminated text can hold. One copy
// is mapped byte by byte, three copies are long enough to be mapped through a table.
NarrowString AllBytes(int copies = 1) {
  NarrowString bytes;
  for (int c = 0; c < copies; ++c) {
    for (int b = 1; b < 256; ++b) {
      bytes.push_back(static_cast<char>(b));
    }
  }
  return bytes;
}

NarrowString Byte(int b) { return NarrowString(1, static_cast<char>(b)); }

// ---------------------------------------------------------------------------------------------
// Trim

struct TrimCase {
  const char* name;
  NarrowString text;  // may hold a NUL: the pointer overload sees the part before it
  NarrowString expected;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, BothOverloadsInPosixLocale) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok()) << MissingLocale(vesk_test::kPosixLocale);
  const TrimCase& c = GetParam();
  EXPECT_EQ(Trim(c.text), c.expected);
  EXPECT_EQ(Trim(c.text.c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TrimTest,
    ::testing::Values(TrimCase{"SpacesBothEnds", "  a b  ", "a b"},
                      TrimCase{"AllBlankKinds", "\t\r\n\v\f ", ""},
                      TrimCase{"SingleByte", "x", "x"}, TrimCase{"Empty", "", ""},
                      TrimCase{"InnerBlanksKept", " a \t b ", "a \t b"},
                      TrimCase{"OnlyLeading", "\n\tabc", "abc"},
                      TrimCase{"OnlyTrailing", "abc\r\n", "abc"},
                      TrimCase{"StopsAtEmbeddedNul", NarrowString("  a\0b  ", 7), "a"},
                      TrimCase{"NulFirst", NarrowString("\0  x", 4), ""},
                      TrimCase{"NoBreakSpaceIsNotBlankInPosix", "\xA0x\xA0", "\xA0x\xA0"},
                      TrimCase{"HighBytesKept", " \xC3\xA9\xFF ", "\xC3\xA9\xFF"}),
    [](const ::testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST(TrimTest, NullPointerGivesEmpty) { EXPECT_EQ(Trim(static_cast<const char*>(nullptr)), ""); }

// ---------------------------------------------------------------------------------------------
// ToUpper / ToLower

struct CaseCase {
  const char* name;
  NarrowString text;
  NarrowString upper;
  NarrowString lower;
};

class CaseMappingTest : public ::testing::TestWithParam<CaseCase> {};

TEST_P(CaseMappingTest, BothOverloadsInPosixLocale) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok()) << MissingLocale(vesk_test::kPosixLocale);
  const CaseCase& c = GetParam();
  EXPECT_EQ(ToUpper(c.text), c.upper);
  EXPECT_EQ(ToUpper(c.text.c_str()), c.upper);
  EXPECT_EQ(ToLower(c.text), c.lower);
  EXPECT_EQ(ToLower(c.text.c_str()), c.lower);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CaseMappingTest,
    ::testing::Values(CaseCase{"Letters", "abc-xyz 123", "ABC-XYZ 123", "abc-xyz 123"},
                      CaseCase{"Mixed", "MiXeD", "MIXED", "mixed"}, CaseCase{"Empty", "", "", ""},
                      CaseCase{"Utf8BytesUnchanged", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
                      CaseCase{"Latin1BytesUnchanged", "\xE9\xC9", "\xE9\xC9", "\xE9\xC9"},
                      CaseCase{"StopsAtEmbeddedNul", NarrowString("ab\0cd", 5), "AB", "ab"},
                      CaseCase{"Blanks", " \t\n", " \t\n", " \t\n"}),
    [](const ::testing::TestParamInfo<CaseCase>& info) { return std::string(info.param.name); });

TEST(CaseMappingTest, NullPointerGivesEmpty) {
  EXPECT_EQ(ToUpper(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(ToLower(static_cast<const char*>(nullptr)), "");
}

TEST(CaseMappingTest, PosixLocaleMapsOnlyAsciiLetters) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok()) << MissingLocale(vesk_test::kPosixLocale);
  for (const int copies : {1, 3}) {
    const NarrowString bytes = AllBytes(copies);
    const NarrowString upper = ToUpper(bytes);
    const NarrowString lower = ToLower(bytes);
    ASSERT_EQ(upper.size(), bytes.size());
    ASSERT_EQ(lower.size(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const int b = static_cast<unsigned char>(bytes[i]);
      const int want_upper = (b >= 'a' && b <= 'z') ? b - 'a' + 'A' : b;
      const int want_lower = (b >= 'A' && b <= 'Z') ? b - 'A' + 'a' : b;
      EXPECT_EQ(static_cast<unsigned char>(upper[i]), want_upper) << "byte " << b;
      EXPECT_EQ(static_cast<unsigned char>(lower[i]), want_lower) << "byte " << b;
    }
  }
}

TEST(TrimTest, PosixLocaleBlanksAreTheSixAsciiOnes) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok()) << MissingLocale(vesk_test::kPosixLocale);
  for (int b = 1; b < 256; ++b) {
    const bool blank = b == ' ' || (b >= '\t' && b <= '\r');
    const NarrowString text = Byte(b) + "x" + Byte(b);
    EXPECT_EQ(Trim(text), blank ? NarrowString("x") : text) << "byte " << b;
  }
}

TEST(TextLatin1Test, CaseMappingAndTrimOfHighBytes) {
  ScopedLocale locale(vesk_test::kLatin1Locale);
  if (!locale.ok()) {
    GTEST_SKIP() << MissingLocale(vesk_test::kLatin1Locale);
  }
  // E9/C9 are e-acute in both cases here; D7 (multiplication sign) has no case.
  EXPECT_EQ(ToUpper("\xE9t\xE9 \xD7"), "\xC9T\xC9 \xD7");
  EXPECT_EQ(ToLower("\xC9T\xC9 \xD7"), "\xE9t\xE9 \xD7");
  EXPECT_EQ(ToUpper(NarrowString("\xE9\0\xE9", 3)), "\xC9");
  EXPECT_EQ(Trim(" \xE9 \t"), "\xE9");
  // Whether A0 (no-break space) is white space is the locale's choice; Trim follows it.
  const bool nbsp_blank = std::isspace(0xA0) != 0;
  EXPECT_EQ(Trim("\xA0\xE9\xA0"), nbsp_blank ? NarrowString("\xE9") : "\xA0\xE9\xA0");
  bool value = false;
  EXPECT_EQ(ParseString("\xA0yes\xA0", value), nbsp_blank);
}

// In every test locale, each byte goes to the C library's classification and case tables as an
// unsigned value, and the result follows them exactly.
class TextLocaleTest : public ::testing::TestWithParam<LocaleChoice> {};

TEST_P(TextLocaleTest, FollowsTheLocaleTables) {
  ScopedLocale locale(GetParam());
  if (!locale.ok()) {
    GTEST_SKIP() << MissingLocale(GetParam());
  }
  for (const int copies : {1, 3}) {
    const NarrowString bytes = AllBytes(copies);
    const NarrowString upper = ToUpper(bytes);
    const NarrowString lower = ToLower(bytes);
    ASSERT_EQ(upper.size(), bytes.size());
    ASSERT_EQ(lower.size(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const int b = static_cast<unsigned char>(bytes[i]);
      EXPECT_EQ(upper[i], static_cast<char>(std::toupper(b))) << "byte " << b;
      EXPECT_EQ(lower[i], static_cast<char>(std::tolower(b))) << "byte " << b;
    }
  }
  for (int b = 1; b < 256; ++b) {
    const NarrowString text = Byte(b) + Byte(b) + "x" + Byte(b);
    EXPECT_EQ(Trim(text), std::isspace(b) != 0 ? NarrowString("x") : text) << "byte " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, TextLocaleTest, ::testing::ValuesIn(vesk_test::kTextLocales),
                         [](const ::testing::TestParamInfo<LocaleChoice>& info) {
                           return std::string(info.param.label);
                         });

// ---------------------------------------------------------------------------------------------
// Differential against the C runtime's own functions, called through pointers so that no inline
// form of the headers stands in for them: glibc on Linux, the Microsoft runtime on Windows.

int (*volatile g_runtime_isspace)(int) = &::isspace;
int (*volatile g_runtime_toupper)(int) = &::toupper;
int (*volatile g_runtime_tolower)(int) = &::tolower;

// What each operation gives by its definition, with the runtime asked byte by byte; the string
// forms see the text up to its first NUL.
NarrowString OracleMap(const NarrowString& text, int (*map)(int)) {
  NarrowString result;
  for (const char* p = text.c_str(); *p != '\0'; ++p) {
    result.push_back(static_cast<char>(map(static_cast<unsigned char>(*p))));
  }
  return result;
}
NarrowString OracleTrim(const NarrowString& text) {
  const NarrowString seen(text.c_str());
  std::size_t first = 0;
  std::size_t last = seen.size();
  while (first < last && g_runtime_isspace(static_cast<unsigned char>(seen[first])) != 0) ++first;
  while (last > first && g_runtime_isspace(static_cast<unsigned char>(seen[last - 1])) != 0) --last;
  return seen.substr(first, last - first);
}

// The bytes the runtime calls white space in the current locale (never empty: ' ' is one).
NarrowString BlankBytes() {
  NarrowString blanks;
  for (int b = 1; b < 256; ++b) {
    if (g_runtime_isspace(b) != 0) blanks.push_back(static_cast<char>(b));
  }
  return blanks;
}

// Checks all six overloads on one text against the runtime.
void ExpectAsRuntime(const NarrowString& text) {
  const NarrowString upper = OracleMap(text, g_runtime_toupper);
  const NarrowString lower = OracleMap(text, g_runtime_tolower);
  const NarrowString trimmed = OracleTrim(text);
  EXPECT_EQ(ToUpper(text), upper);
  EXPECT_EQ(ToLower(text), lower);
  EXPECT_EQ(Trim(text), trimmed);
  EXPECT_EQ(ToUpper(text.c_str()), upper);
  EXPECT_EQ(ToLower(text.c_str()), lower);
  EXPECT_EQ(Trim(text.c_str()), trimmed);
}

// Lengths at and around the eight-byte steps, the 256-byte thresholds and a long text.
constexpr std::size_t kLengths[] = {0,  1,  2,  7,   8,   9,   15,  16,  17,  31,  32,   33,
                                    63, 64, 65, 127, 128, 129, 255, 256, 257, 511, 4099, 70001};

// Random bytes 1..255 of `length`, with runs of the locale's blanks at both ends and inside.
NarrowString RandomText(std::mt19937& random, std::size_t length, const NarrowString& blanks) {
  NarrowString text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>(1 + random() % 255);
  }
  const std::size_t edge = length / 4;
  for (std::size_t i = 0; i < edge; ++i) {
    text[i] = blanks[random() % blanks.size()];
    text[length - 1 - i] = blanks[random() % blanks.size()];
  }
  return text;
}

class TextRuntimeTest : public ::testing::TestWithParam<LocaleChoice> {};

TEST_P(TextRuntimeTest, EveryLengthAsTheRuntime) {
  ScopedLocale locale(GetParam());
  if (!locale.ok()) {
    GTEST_SKIP() << MissingLocale(GetParam());
  }
  std::mt19937 random(7);
  const NarrowString blanks = BlankBytes();
  for (const std::size_t length : kLengths) {
    SCOPED_TRACE("length " + std::to_string(length));
    ExpectAsRuntime(RandomText(random, length, blanks));
    // Only blanks, and ASCII text with blanks around it (the common case).
    ExpectAsRuntime(NarrowString(length, ' '));
    NarrowString ascii = RandomText(random, length, " \t");
    for (char& c : ascii) {
      c = static_cast<char>((static_cast<unsigned char>(c) & 0x7F) | 0x20);
    }
    ExpectAsRuntime(ascii);
  }
}

// A NUL inside a string ends what the string forms see, wherever it falls in a step.
TEST_P(TextRuntimeTest, StringFormsStopAtTheFirstNul) {
  ScopedLocale locale(GetParam());
  if (!locale.ok()) {
    GTEST_SKIP() << MissingLocale(GetParam());
  }
  std::mt19937 random(11);
  const NarrowString blanks = BlankBytes();
  for (const std::size_t length : {1u, 9u, 17u, 64u, 300u, 70001u}) {
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, length / 2, length - 1}) {
      if (at >= length) continue;
      SCOPED_TRACE("length " + std::to_string(length) + ", NUL at " + std::to_string(at));
      NarrowString text = RandomText(random, length, blanks);
      text[at] = '\0';
      ExpectAsRuntime(text);
      // Blanks just before the NUL go as well; the bytes behind it are never seen.
      NarrowString padded = "ab" + NarrowString(at, ' ') + '\0' + "  cd  ";
      EXPECT_EQ(Trim(padded), "ab");
      EXPECT_EQ(ToUpper(padded), "AB" + NarrowString(at, ' '));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, TextRuntimeTest, ::testing::ValuesIn(vesk_test::kTextLocales),
                         [](const ::testing::TestParamInfo<LocaleChoice>& info) {
                           return std::string(info.param.label);
                         });

// Every byte, short (mapped byte by byte) and long (past the 256-byte thresholds), right after each
// change of the locale: nothing of an earlier locale is kept.
void ExpectEveryByteAsRuntime() {
  ExpectAsRuntime(AllBytes(1));
  ExpectAsRuntime(AllBytes(3));
  for (int b = 1; b < 256; ++b) {
    ExpectAsRuntime(Byte(b) + "x" + Byte(b));
  }
}

TEST(TextLocaleChangeTest, EveryByteAfterEachSetlocale) {
  const char* start = std::setlocale(LC_ALL, nullptr);
  const std::string saved = start != nullptr ? start : "C";
  int changes = 0;
  for (int round = 0; round < 2; ++round) {
    for (const LocaleChoice& choice : vesk_test::kTextLocales) {
      for (const char* name : choice.names) {
        if (name != nullptr && std::setlocale(LC_ALL, name) != nullptr) {
          SCOPED_TRACE(std::string("locale ") + name);
          ++changes;
          ExpectEveryByteAsRuntime();
          break;
        }
      }
    }
  }
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_GE(changes, 2);  // at least the C locale, twice
}

// Trim of every short length (past the in-place copy and the first kernel vectors), with a NUL at
// every position or none, 0 to 5 blanks at each end and some just before the NUL, as the runtime
// trims byte by byte; the locale changes before each length.
TEST(TextLocaleChangeTest, TrimEveryShortLengthAndNulPosition) {
  ScopedLocale restore(vesk_test::kPosixLocale);  // puts the locale back at the end
  std::vector<const char*> names;
  for (const LocaleChoice& choice : vesk_test::kTextLocales) {
    for (const char* name : choice.names) {
      if (name != nullptr && std::setlocale(LC_ALL, name) != nullptr) {
        names.push_back(name);
        break;
      }
    }
  }
  ASSERT_FALSE(names.empty());
  std::mt19937 random(23);
  for (std::size_t n = 0; n <= 140; ++n) {
    const char* name = names[n % names.size()];
    ASSERT_NE(std::setlocale(LC_ALL, name), nullptr);
    const NarrowString blanks = BlankBytes();
    for (std::size_t nul = 0; nul <= n; ++nul) {  // nul == n: none
      SCOPED_TRACE(std::string("locale ") + name + ", length " + std::to_string(n) + ", NUL at " +
                   std::to_string(nul));
      NarrowString text(n, ' ');
      for (char& c : text) c = static_cast<char>(1 + random() % 255);
      const std::size_t head = std::min<std::size_t>(random() % 6, n);
      const std::size_t tail = std::min<std::size_t>(random() % 6, n);
      for (std::size_t i = 0; i < head; ++i) text[i] = blanks[random() % blanks.size()];
      for (std::size_t i = n - tail; i < n; ++i) text[i] = blanks[random() % blanks.size()];
      if (nul < n) {
        for (std::size_t i = nul - std::min<std::size_t>(random() % 3, nul); i < nul; ++i) {
          text[i] = blanks[random() % blanks.size()];
        }
        text[nul] = '\0';
      }
      const NarrowString trimmed = OracleTrim(text);
      ASSERT_EQ(Trim(text), trimmed);
      ASSERT_EQ(Trim(text.c_str()), trimmed);
    }
  }
}

// A thread of its own locale sees it; the other threads keep theirs.
#if defined(_WIN32)
// The Microsoft runtime's per-thread locales where the runtime has them; where it has not (msvcrt
// under Wine refuses), the locale set here is the process's, and each thread still answers as the
// runtime does. The last name is the C locale, which the test thread stays in either way.
bool SetThreadLocale(const char* name) {
  _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  return std::setlocale(LC_ALL, name) != nullptr;
}
constexpr const char* kThreadLocaleNames[] = {"French_France.1252", "Japanese_Japan.932", "C"};
#else
// POSIX per-thread locales: each switch makes a new locale object and frees the one before, so a
// freed object's memory may come back for the next.
bool SetThreadLocale(const char* name) {
  const locale_t fresh = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
  if (fresh == static_cast<locale_t>(nullptr)) return false;
  const locale_t old = uselocale(fresh);
  if (old != LC_GLOBAL_LOCALE) freelocale(old);
  return true;
}
constexpr const char* kThreadLocaleNames[] = {"fr_FR.ISO-8859-1", "C.UTF-8", "ja_JP.EUC-JP", "C"};
#endif

TEST(TextLocaleChangeTest, EveryByteInAThreadOfItsOwnLocale) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok()) << MissingLocale(vesk_test::kPosixLocale);
  int switched = 0;
  std::thread worker([&switched] {
    for (int round = 0; round < 2; ++round) {
      for (const char* name : kThreadLocaleNames) {
        if (!SetThreadLocale(name)) continue;
        SCOPED_TRACE(std::string("thread locale ") + name);
        ++switched;
        ExpectEveryByteAsRuntime();
      }
    }
#if !defined(_WIN32)
    const locale_t last = uselocale(LC_GLOBAL_LOCALE);
    if (last != LC_GLOBAL_LOCALE) freelocale(last);
#endif
  });
  worker.join();
  EXPECT_GE(switched, 2);
  // This thread stayed in the POSIX locale all along.
  EXPECT_EQ(ToUpper("\xE9t\xE9"), "\xE9T\xE9");
  ExpectEveryByteAsRuntime();
}

// ---------------------------------------------------------------------------------------------
// Integer ParseString

// What errno holds after the call: as it was before (kKept), 0, or the range error.
enum class Errno { kKept, kZero, kRange };

template <typename T>
struct IntCase {
  const char* text;
  bool ok;
  T value;  // the parsed value when ok
  Errno error;
};

constexpr int kErrnoBefore = EDOM;  // a value no parser sets

template <typename T>
T Sentinel() {
  return static_cast<T>(99);
}

template <typename T>
void CheckCases(const std::vector<IntCase<T>>& cases) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok()) << MissingLocale(vesk_test::kPosixLocale);
  for (const IntCase<T>& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "(null)" : std::string("'") + c.text + "'");
    T value = Sentinel<T>();
    errno = kErrnoBefore;
    const bool ok = ParseString(c.text, value);
    const int error = errno;
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(value, c.ok ? c.value : Sentinel<T>());
    switch (c.error) {
      case Errno::kKept:
        EXPECT_EQ(error, kErrnoBefore);
        break;
      case Errno::kZero:
        EXPECT_EQ(error, 0);
        break;
      case Errno::kRange:
        EXPECT_EQ(error, ERANGE);
        break;
    }
  }
}

// Texts with the same answer for every width; the sign rules differ between signed and unsigned.
template <typename T>
std::vector<IntCase<T>> CommonCases() {
  const bool is_signed = std::is_signed<T>::value;
  // A signed parser reaches the conversion for every non-blank text; an unsigned one only when
  // the first non-blank byte is a digit.
  const Errno not_digit = is_signed ? Errno::kZero : Errno::kKept;
  return {
      {"42", true, 42, Errno::kZero},
      {"  -17\t\n", is_signed, static_cast<T>(is_signed ? -17 : 0), not_digit},
      {"+5", is_signed, 5, not_digit},
      {"007", true, 7, Errno::kZero},
      {"0", true, 0, Errno::kZero},
      {"0000000000000000000000000000000012", true, 12, Errno::kZero},
      {"0x1A", false, 0, Errno::kZero},
      {"", false, 0, Errno::kKept},
      {"   ", false, 0, Errno::kKept},
      {nullptr, false, 0, Errno::kKept},
      {"12 ", true, 12, Errno::kZero},
      {" \t\n\v\f\r12\r\f\v\n\t ", true, 12, Errno::kZero},
      {"12abc", false, 0, Errno::kZero},
      {"12x", false, 0, Errno::kZero},
      {"12 x", false, 0, Errno::kZero},
      {"1 2", false, 0, Errno::kZero},
      {"1.5", false, 0, Errno::kZero},
      {"1e3", false, 0, Errno::kZero},
      {"-0", is_signed, 0, not_digit},
      {"-", false, 0, not_digit},
      {"+", false, 0, not_digit},
      {"+ 5", false, 0, not_digit},
      {"--5", false, 0, not_digit},
      {"+-5", false, 0, not_digit},
      {"abc", false, 0, not_digit},
      {"\xC3\xA9", false, 0, not_digit},
      {"12\xA0", false, 0, Errno::kZero},
      {"\xA0"
       "12",
       false, 0, not_digit},
  };
}

template <typename T>
std::vector<IntCase<T>> BoundaryCases();

template <>
std::vector<IntCase<short>> BoundaryCases<short>() {
  return {
      {"32767", true, 32767, Errno::kZero},   {"-32768", true, -32768, Errno::kZero},
      {"32768", false, 0, Errno::kZero},      {"-32769", false, 0, Errno::kZero},
      {"2147483647", false, 0, Errno::kZero}, {"99999999999", false, 0, Errno::kRange},
  };
}

template <>
std::vector<IntCase<unsigned short>> BoundaryCases<unsigned short>() {
  return {
      {"65535", true, 65535, Errno::kZero},    {"65536", false, 0, Errno::kZero},
      {"-1", false, 0, Errno::kKept},          {"4294967295", false, 0, Errno::kZero},
      {"4294967296", false, 0, Errno::kRange},
  };
}

// int and long: both 32-bit signed.
template <typename T>
std::vector<IntCase<T>> Signed32Cases() {
  return {
      {"2147483647", true, 2147483647, Errno::kZero},
      {"-2147483648", true, static_cast<T>(-2147483647 - 1), Errno::kZero},
      {"+2147483647", true, 2147483647, Errno::kZero},
      {"2147483648", false, 0, Errno::kRange},
      {"-2147483649", false, 0, Errno::kRange},
      {"99999999999", false, 0, Errno::kRange},
      {"2147483648x", false, 0, Errno::kRange},
      {"-000000000002147483648", true, static_cast<T>(-2147483647 - 1), Errno::kZero},
      {"9223372036854775807", false, 0, Errno::kRange},
      {"32768", true, 32768, Errno::kZero},
  };
}

template <>
std::vector<IntCase<int>> BoundaryCases<int>() {
  return Signed32Cases<int>();
}
template <>
std::vector<IntCase<long>> BoundaryCases<long>() {
  return Signed32Cases<long>();
}

// unsigned int and unsigned long: both 32-bit unsigned.
template <typename T>
std::vector<IntCase<T>> Unsigned32Cases() {
  return {
      {"4294967295", true, 4294967295u, Errno::kZero},
      {"4294967296", false, 0, Errno::kRange},
      {"99999999999", false, 0, Errno::kRange},
      {"00000000000000004294967295 ", true, 4294967295u, Errno::kZero},
      {"18446744073709551615", false, 0, Errno::kRange},
      {"4294967296 x", false, 0, Errno::kRange},
      {"-1", false, 0, Errno::kKept},
      {"65536", true, 65536, Errno::kZero},
  };
}

template <>
std::vector<IntCase<unsigned int>> BoundaryCases<unsigned int>() {
  return Unsigned32Cases<unsigned int>();
}
template <>
std::vector<IntCase<unsigned long>> BoundaryCases<unsigned long>() {
  return Unsigned32Cases<unsigned long>();
}

template <>
std::vector<IntCase<long long>> BoundaryCases<long long>() {
  return {
      {"9223372036854775807", true, LLONG_MAX, Errno::kZero},
      {"-9223372036854775808", true, LLONG_MIN, Errno::kZero},
      {"9223372036854775808", false, 0, Errno::kRange},
      {"-9223372036854775809", false, 0, Errno::kRange},
      {"99999999999", true, 99999999999LL, Errno::kZero},
      {"-2147483649", true, -2147483649LL, Errno::kZero},
      {"18446744073709551616", false, 0, Errno::kRange},
      {"99999999999999999999999999x", false, 0, Errno::kRange},
  };
}

template <>
std::vector<IntCase<unsigned long long>> BoundaryCases<unsigned long long>() {
  return {
      {"18446744073709551615", true, ULLONG_MAX, Errno::kZero},
      {"18446744073709551616", false, 0, Errno::kRange},
      {"9223372036854775808", true, 9223372036854775808ULL, Errno::kZero},
      {"4294967296", true, 4294967296ULL, Errno::kZero},
      {"000000000000000000000018446744073709551615\n", true, ULLONG_MAX, Errno::kZero},
      {"184467440737095516150", false, 0, Errno::kRange},
      {"-1", false, 0, Errno::kKept},
  };
}

template <typename T>
class IntegerParseTest : public ::testing::Test {};

using IntegerTypes = ::testing::Types<short, unsigned short, int, unsigned int, long, unsigned long,
                                      long long, unsigned long long>;

class IntegerTypeNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    if (std::is_same<T, short>::value) {
      return "short";
    }
    if (std::is_same<T, unsigned short>::value) {
      return "unsigned_short";
    }
    if (std::is_same<T, int>::value) {
      return "int";
    }
    if (std::is_same<T, unsigned int>::value) {
      return "unsigned_int";
    }
    if (std::is_same<T, long>::value) {
      return "long";
    }
    if (std::is_same<T, unsigned long>::value) {
      return "unsigned_long";
    }
    if (std::is_same<T, long long>::value) {
      return "long_long";
    }
    return "unsigned_long_long";
  }
};

TYPED_TEST_SUITE(IntegerParseTest, IntegerTypes, IntegerTypeNames);

TYPED_TEST(IntegerParseTest, CommonTexts) { CheckCases(CommonCases<TypeParam>()); }

TYPED_TEST(IntegerParseTest, BoundariesOfTheType) { CheckCases(BoundaryCases<TypeParam>()); }

TEST(IntegerParseTest, LongIsThirtyTwoBitsEverywhere) {
  long value = 99;
  errno = 0;
  EXPECT_FALSE(ParseString("2147483648", value));
  EXPECT_NE(errno, 0);
  EXPECT_EQ(value, 99);
  unsigned long uvalue = 99;
  EXPECT_FALSE(ParseString("4294967296", uvalue));
  EXPECT_EQ(uvalue, 99u);
}

TEST(IntegerParseTest, ErrnoAfterElevenNinesAndAfterTrailingJunk) {
  long value = 99;
  errno = 0;
  EXPECT_FALSE(ParseString("99999999999", value));
  EXPECT_NE(errno, 0);
  errno = ERANGE;
  EXPECT_FALSE(ParseString("12x", value));
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(value, 99);
}

TEST(IntegerParseTest, TextIsNotModified) {
  char text[] = "  123  ";
  const std::string before = text;
  int value = 0;
  EXPECT_TRUE(ParseString(text, value));
  EXPECT_EQ(value, 123);
  EXPECT_EQ(std::string(text), before);
}

TEST(IntegerParseTest, LocaleBlanksSurroundTheNumber) {
  ScopedLocale locale(vesk_test::kLatin1Locale);
  if (!locale.ok()) {
    GTEST_SKIP() << MissingLocale(vesk_test::kLatin1Locale);
  }
  for (int b = 1; b < 256; ++b) {
    if (b >= '0' && b <= '9') {
      continue;
    }
    const NarrowString text = Byte(b) + "42" + Byte(b);
    const bool blank = std::isspace(b) != 0;
    int value = 7;
    EXPECT_EQ(ParseString(text.c_str(), value), blank) << "byte " << b;
    EXPECT_EQ(value, blank ? 42 : 7) << "byte " << b;
    unsigned long long wide = 7;
    EXPECT_EQ(ParseString(text.c_str(), wide), blank) << "byte " << b;
  }
}

// ---------------------------------------------------------------------------------------------
// Boolean ParseString and ToString

struct BoolCase {
  const char* text;
  bool ok;
  bool value;
};

class BoolParseTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BoolParseTest, WordsAfterTrimAndLower) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok()) << MissingLocale(vesk_test::kPosixLocale);
  const BoolCase& c = GetParam();
  // Start from both values so that an accepted word is seen to write, and a refused one not to.
  for (const bool before : {false, true}) {
    bool value = before;
    EXPECT_EQ(ParseString(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, BoolParseTest,
    ::testing::Values(
        BoolCase{"yes", true, true}, BoolCase{" YES ", true, true}, BoolCase{"True", true, true},
        BoolCase{"1", true, true}, BoolCase{" 1\n", true, true}, BoolCase{"tRuE", true, true},
        BoolCase{"0", true, false}, BoolCase{"false", true, false}, BoolCase{"FALSE", true, false},
        BoolCase{"  No  ", true, false}, BoolCase{"\tno\r\n", true, false},
        BoolCase{"on", false, false}, BoolCase{"off", false, false}, BoolCase{"y", false, false},
        BoolCase{"n", false, false}, BoolCase{"2", false, false}, BoolCase{"01", false, false},
        BoolCase{"truex", false, false}, BoolCase{"t rue", false, false},
        BoolCase{"yes no", false, false}, BoolCase{"", false, false},
        BoolCase{"  \t ", false, false}, BoolCase{nullptr, false, false}));

TEST(ToStringTest, BoolDigitsReadBack) {
  EXPECT_EQ(ToString(true), "1");
  EXPECT_EQ(ToString(false), "0");
  for (const bool original : {false, true}) {
    bool value = !original;
    EXPECT_TRUE(ParseString(ToString(original).c_str(), value));
    EXPECT_EQ(value, original);
  }
}

TEST(ToStringTest, CopiesEveryByteOfAString) {
  const NarrowString text("a\0b\xFF", 4);
  EXPECT_EQ(ToString(text), text);
  EXPECT_EQ(ToString(NarrowString()), "");
}

// ---------------------------------------------------------------------------------------------
// ParseString of a byte range

struct RangeCase {
  const char* name;
  NarrowString bytes;
  NarrowString expected;
};

class RangeParseTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeParseTest, CutsAtTheFirstNul) {
  const RangeCase& c = GetParam();
  // An exactly sized heap copy: a read past the end shows under the address sanitizer.
  std::unique_ptr<char[]> buffer(new char[c.bytes.size() + 1]);
  std::copy(c.bytes.begin(), c.bytes.end(), buffer.get());
  EXPECT_EQ(ParseString(buffer.get(), buffer.get() + c.bytes.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeParseTest,
                         ::testing::Values(RangeCase{"NulInside", NarrowString("ab\0c", 4), "ab"},
                                           RangeCase{"NoNul", "abc", "abc"},
                                           RangeCase{"NulFirst", NarrowString("\0ab", 3), ""},
                                           RangeCase{"NulLast", NarrowString("abc\0", 4), "abc"},
                                           RangeCase{"HighBytes", "\xFF\x80", "\xFF\x80"},
                                           RangeCase{"Empty", "", ""}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(RangeParseTest, FixedFieldFilledToTheEnd) {
  std::unique_ptr<char[]> field(new char[4]{'a', 'b', 'c', 'd'});
  EXPECT_EQ(ParseString(field.get(), field.get() + 4), "abcd");
  EXPECT_EQ(ParseString(field.get() + 2, field.get() + 2), "");
  EXPECT_EQ(ParseString(static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)), "");
}

// ---------------------------------------------------------------------------------------------
// FormatString

TEST(FormatStringTest, ShortFormats) {
  EXPECT_EQ(FormatString("%d-%s", 7, "x"), "7-x");
  EXPECT_EQ(FormatString("%s", ""), "");
  EXPECT_EQ(FormatString("100%%"), "100%");
  EXPECT_EQ(FormatString("%u|%5d|%-3s|%c", 4000000000u, -42, "a", 'z'), "4000000000|  -42|a  |z");
  EXPECT_EQ(FormatString("%x %X %o", 255u, 255u, 8u), "ff FF 10");
}

// These two pass formats that are not literals on purpose: an empty one (a literal "" draws the
// zero-length format warning) and a null one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
TEST(FormatStringTest, EmptyFormat) {
  const char* volatile empty = "";
  EXPECT_EQ(FormatString(empty), "");
}

TEST(FormatStringTest, NullFormatGivesEmpty) {
  const char* volatile format = nullptr;
  EXPECT_EQ(FormatString(format), "");
  EXPECT_EQ(FormatString(format, 1, 2, "three"), "");
}
#pragma GCC diagnostic pop

// The POSIX locale's encoding cannot hold U+20AC, so the runtime cannot format it with %ls: the
// whole result is empty, whether the output would have been short or long.
TEST(FormatStringTest, UnformattableOutputGivesEmpty) {
  ScopedLocale locale(vesk_test::kPosixLocale);
  ASSERT_TRUE(locale.ok()) << MissingLocale(vesk_test::kPosixLocale);
  const wchar_t euro[] = {static_cast<wchar_t>(0x20AC), 0};
  EXPECT_EQ(FormatString("a%lsb", euro), "");
  const NarrowString big(5000, 'q');
  EXPECT_EQ(FormatString("%s%ls", big.c_str(), euro), "");
  EXPECT_EQ(FormatString("%ls%s", euro, big.c_str()), "");
}

TEST(FormatStringTest, KeepsEmbeddedNul) {
  const NarrowString result = FormatString("a%cb", 0);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result, NarrowString("a\0b", 3));
  EXPECT_EQ(FormatString("%c%c", 0, 0), NarrowString(2, '\0'));
}

// Output lengths around the single-pass buffer and far beyond it come out whole.
class FormatLengthTest : public ::testing::TestWithParam<int> {};

TEST_P(FormatLengthTest, FieldWidthGivesExactlyThatManyBytes) {
  const int width = GetParam();
  const NarrowString result = FormatString("%*d", width, 42);
  ASSERT_EQ(result.size(), static_cast<std::size_t>(width < 2 ? 2 : width));
  EXPECT_EQ(result.substr(result.size() - 2), "42");
  EXPECT_EQ(result.find_first_not_of(' '), result.size() - 2);
}

TEST_P(FormatLengthTest, ArgumentsBehindALongOneAreRead) {
  const int length = GetParam();
  const NarrowString big(static_cast<std::size_t>(length), 'q');
  const NarrowString result = FormatString("<%s|%d|%s|%c>", big.c_str(), -123456, "end", 0);
  EXPECT_EQ(result, "<" + big + "|-123456|end|" + NarrowString(1, '\0') + ">");
}

INSTANTIATE_TEST_SUITE_P(Widths, FormatLengthTest,
                         ::testing::Values(1, 2, 511, 1000, 1009, 1010, 1011, 1023, 1024, 1025,
                                           2048, 4096, 5000, 70000));

TEST(FormatStringTest, DecimalPointFollowsTheLocale) {
  ScopedLocale locale(vesk_test::kLatin1Locale);
  if (!locale.ok()) {
    GTEST_SKIP() << MissingLocale(vesk_test::kLatin1Locale);
  }
  const std::string point = std::localeconv()->decimal_point;
  EXPECT_EQ(FormatString("%.1f", 1.5), "1" + point + "5");
}

// ---------------------------------------------------------------------------------------------
// The functions keep no state: threads calling them at once get their own answers.

TEST(TextThreadsTest, ConcurrentCallsGetTheirOwnResults) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        const int n = t * 100000 + i;
        const NarrowString text = FormatString("  %d  ", n);
        int parsed = -1;
        bool flag = false;
        if (!ParseString(text.c_str(), parsed) || parsed != n) {
          ++wrong[t];
        }
        if (Trim(text) != std::to_string(n)) {
          ++wrong[t];
        }
        if (ToUpper(FormatString("%s%d", "ab", t)) != "AB" + std::to_string(t)) {
          ++wrong[t];
        }
        if (!ParseString(ToString(i % 2 == 0).c_str(), flag) || flag != (i % 2 == 0)) {
          ++wrong[t];
        }
        if (FormatString("%*d", 1500, n).size() != 1500u) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(wrong[t], 0) << "thread " << t;
  }
}

}  // namespace
