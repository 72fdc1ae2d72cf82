// The locale conversions against one mbrtowc / wcrtomb call per character (the platform layer's,
// which the library uses): where the library takes a whole-text path (a UTF-8 locale) it must
// give the same results on every input. On the Windows leg also the platform layer's wcrtomb
// itself, which refuses what the runtime would map by best fit.
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>
#include <wchar.h>

#include <random>
#include <string>

#include <vesk/util/string_convert.h>

#include "platform/crt.h"
#include "util/string_convert_reference.h"
#include "util/string_convert_support.h"

namespace {

using vesk::NarrowString;
using vesk::WideString;
using vesk_test::Bytes;
using vesk_test::Hex;
using vesk_test::ScopedLocale;
using vesk_test::Units;

size_t PlatformMbrtowc(wchar_t* wide, const char* bytes, size_t count, mbstate_t* state) {
  return vesk::platform::mbrtowc(wide, bytes, count, state);
}

size_t PlatformWcrtomb(char* buffer, wchar_t wide, mbstate_t* state) {
  return vesk::platform::wcrtomb(buffer, wide, state);
}

#if defined(_WIN32)
const char* const kLocales[] = {"C", ".1252", ".932"};
#else
const char* const kLocales[] = {"C.UTF-8",          "en_US.UTF-8",  "C",
                                "fr_FR.ISO-8859-1", "ja_JP.EUC-JP", "zh_CN.GB18030"};
#endif

class PerCharacter : public ::testing::TestWithParam<const char*> {};

// Text that the locale may or may not hold: valid UTF-8 with faults, Latin-1 and noise bytes.
std::string RandomLocaleBytes(std::mt19937& rng, size_t count) {
  switch (rng() % 3) {
    case 0:
      return vesk_test::RandomValidUtf8(rng, count);
    case 1:
      return vesk_test::RandomUtf8WithFaults(rng, count);
    default: {
      std::string out;
      for (size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<char>(rng() % 4 == 0 ? rng() & 0xFF : 'a' + rng() % 26));
      }
      return out;
    }
  }
}

TEST_P(PerCharacter, StringToWideStringMatches) {
  ScopedLocale scoped(GetParam());
  if (!scoped.ok()) GTEST_SKIP() << "locale " << GetParam() << " is not installed";
  std::mt19937 rng(2024);
  size_t fault_count = 0;
  const std::string* faults = vesk_test::Utf8Faults(&fault_count);
  for (int round = 0; round < 600; ++round) {
    std::string text = RandomLocaleBytes(rng, rng() % 600);
    // Every fault once on its own, at the start, in the middle and at the end.
    if (round < static_cast<int>(3 * fault_count)) {
      const std::string& fault = faults[round % fault_count];
      const size_t at = round / fault_count == 0   ? 0
                        : round / fault_count == 1 ? text.size() / 2
                                                   : text.size();
      text = vesk_test::RandomValidUtf8(rng, 40);
      text.insert(at < text.size() ? at : text.size(), fault);
    }
    const int length = static_cast<int>(text.size());
    ASSERT_EQ(Hex(vesk::util::StringToWideString(text.data(), length)),
              Hex(vesk_test::ReferenceStringToWideString(text.data(), length, PlatformMbrtowc)))
        << "round " << round << " text " << Hex(text);
  }
}

TEST_P(PerCharacter, WideStringToStringMatches) {
  ScopedLocale scoped(GetParam());
  if (!scoped.ok()) GTEST_SKIP() << "locale " << GetParam() << " is not installed";
  std::mt19937 rng(4048);
  for (int round = 0; round < 600; ++round) {
    WideString text;
    switch (round % 4) {
      case 0:
        text = vesk_test::RandomValidWide(rng, rng() % 600);
        break;
      case 1:
        text = vesk_test::RandomWide(rng, rng() % 600);
        break;
      case 2:  // Latin-1 range, which several locales hold whole
        for (size_t n = rng() % 600; n > 0; --n)
          text.push_back(static_cast<vesk::WideChar>(rng() % 0x100));
        break;
      default:  // one surrogate, paired or not, at the end or in the middle
        text = Units({0x61, 0x62});
        text.push_back(static_cast<vesk::WideChar>(0xD800 + rng() % 0x800));
        if (rng() % 2) text.push_back(static_cast<vesk::WideChar>(0xDC00 + rng() % 0x400));
        if (rng() % 2) text.push_back(0x63);
        break;
    }
    const int length = static_cast<int>(text.size());
    ASSERT_EQ(Hex(vesk::util::WideStringToString(text.data(), length)),
              Hex(vesk_test::ReferenceWideStringToString(text.data(), length, PlatformWcrtomb)))
        << "round " << round << " text " << Hex(text);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, PerCharacter, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p != '\0'; ++p) {
                             name.push_back(isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           }
                           return name;
                         });

#if defined(_WIN32)
struct WcrtombCase {
  const char* name;
  const char* locale;
  unsigned unit;
  std::string bytes;  // empty: cannot represent
};

void PrintTo(const WcrtombCase& c, std::ostream* os) { *os << c.name; }

const WcrtombCase kWcrtombCases[] = {
    {"C_Latin1", "C", 0xE9, Bytes({0xE9})},
    {"C_AboveFF", "C", 0x100, Bytes({})},
    {"C_Nul", "C", 0x0, Bytes({0x00})},
    {"Cp1252_Euro", ".1252", 0x20AC, Bytes({0x80})},
    {"Cp1252_Latin", ".1252", 0xE9, Bytes({0xE9})},
    {"Cp1252_NoBestFitA", ".1252", 0x100, Bytes({})},
    {"Cp1252_C1Control", ".1252", 0x80, Bytes({})},
    {"Cp1252_Surrogate", ".1252", 0xD800, Bytes({})},
    {"Cp1252_Nul", ".1252", 0x0, Bytes({0x00})},
    {"Cp932_Hiragana", ".932", 0x3042, Bytes({0x82, 0xA0})},
    {"Cp932_Han", ".932", 0x4E2D, Bytes({0x92, 0x86})},
    {"Cp932_NoBestFitE", ".932", 0xE9, Bytes({})},
    {"Cp932_Surrogate", ".932", 0xDE00, Bytes({})},
    {"Cp932_Ascii", ".932", 0x41, Bytes({0x41})},
};

class PlatformWcrtombTable : public ::testing::TestWithParam<WcrtombCase> {};

TEST_P(PlatformWcrtombTable, ExactOrRefused) {
  const WcrtombCase& c = GetParam();
  ScopedLocale scoped(c.locale);
  if (!scoped.ok()) GTEST_SKIP() << "code page " << c.locale << " is not available";
  mbstate_t state;
  memset(&state, 0, sizeof state);
  char buffer[MB_LEN_MAX] = {};
  errno = 0;
  const size_t r = vesk::platform::wcrtomb(buffer, static_cast<wchar_t>(c.unit), &state);
  if (c.bytes.empty()) {
    EXPECT_EQ(r, static_cast<size_t>(-1));
    EXPECT_EQ(errno, EILSEQ);
  } else {
    ASSERT_EQ(r, c.bytes.size());
    EXPECT_EQ(Hex(std::string(buffer, r)), Hex(c.bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformWcrtombTable, ::testing::ValuesIn(kWcrtombCases),
                         [](const ::testing::TestParamInfo<WcrtombCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PlatformWcrtomb, NullBufferStandsForTheNullCharacter) {
  ScopedLocale scoped(".932");
  if (!scoped.ok()) GTEST_SKIP() << "code page 932 is not available";
  mbstate_t state;
  memset(&state, 0, sizeof state);
  EXPECT_EQ(vesk::platform::wcrtomb(nullptr, static_cast<wchar_t>(0x3042), &state), 1u);
}
#endif

}  // namespace
