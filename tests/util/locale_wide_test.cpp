// StringToWideString and WideStringToString under the locales of both legs: tables of bytes and
// units per locale, all-or-nothing failures, lengths and null texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vesk/util/string_convert.h>

#include "util/string_convert_support.h"

namespace {

using vesk::NarrowString;
using vesk::WideString;
using vesk::util::StringToWideString;
using vesk::util::WideStringToString;
using vesk_test::Bytes;
using vesk_test::Hex;
using vesk_test::ScopedLocale;
using vesk_test::Units;

// The locales the tests use on this leg; the ones not installed are skipped with a message.
#if defined(_WIN32)
const char* const kLocales[] = {"C", ".1252", ".932"};
#else
const char* const kLocales[] = {"C",
                                "POSIX",
                                "C.UTF-8",
                                "en_US.UTF-8",
                                "fr_FR.ISO-8859-1",
                                "de_DE.ISO-8859-1",
                                "ja_JP.EUC-JP",
                                "zh_CN.GB18030"};
#endif

#define VESK_ENTER_LOCALE(name)                                                    \
  ScopedLocale scoped_locale(name);                                                \
  if (!scoped_locale.ok()) {                                                       \
    GTEST_SKIP() << "locale " << (name) << " is not installed (.ci/run makes it)"; \
  }

class EveryLocale : public ::testing::TestWithParam<const char*> {};

std::string LocaleName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name;
  for (const char* p = info.param; *p != '\0'; ++p) {
    const char c = *p;
    name.push_back(
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_');
  }
  return name;
}

TEST_P(EveryLocale, AsciiBothWays) {
  VESK_ENTER_LOCALE(GetParam());
  EXPECT_EQ(Hex(StringToWideString("abc", 3)), Hex(Units({0x61, 0x62, 0x63})));
  EXPECT_EQ(Hex(StringToWideString(NarrowString("abc"))), Hex(Units({0x61, 0x62, 0x63})));
  const WideString abc = Units({0x61, 0x62, 0x63});
  EXPECT_EQ(WideStringToString(abc), "abc");
  EXPECT_EQ(WideStringToString(abc.data(), -1), "abc");
}

TEST_P(EveryLocale, EmbeddedNulWithAndWithoutLength) {
  VESK_ENTER_LOCALE(GetParam());
  const std::string bytes = Bytes({0x61, 0x00, 0x62});
  EXPECT_EQ(Hex(StringToWideString(bytes.data(), 3)), Hex(Units({0x61, 0x00, 0x62})));
  EXPECT_EQ(Hex(StringToWideString(bytes)), Hex(Units({0x61, 0x00, 0x62})));
  EXPECT_EQ(Hex(StringToWideString(bytes.data(), -1)), Hex(Units({0x61})));
  const WideString units = Units({0x61, 0x00, 0x62});
  EXPECT_EQ(Hex(WideStringToString(units.data(), 3)), Hex(bytes));
  EXPECT_EQ(Hex(WideStringToString(units)), Hex(bytes));
  EXPECT_EQ(Hex(WideStringToString(units.data(), -1)), Hex(Bytes({0x61})));
}

TEST_P(EveryLocale, NullEmptyAndZeroLength) {
  VESK_ENTER_LOCALE(GetParam());
  for (int length : {-1, 0, 1, 7, 1000}) {
    EXPECT_TRUE(StringToWideString(nullptr, length).empty()) << length;
    EXPECT_TRUE(WideStringToString(nullptr, length).empty()) << length;
  }
  EXPECT_TRUE(StringToWideString("abc", 0).empty());
  EXPECT_TRUE(StringToWideString("", -1).empty());
  EXPECT_TRUE(StringToWideString(NarrowString()).empty());
  const WideString abc = Units({0x61, 0x62, 0x63});
  EXPECT_TRUE(WideStringToString(abc.data(), 0).empty());
  EXPECT_TRUE(WideStringToString(WideString()).empty());
}

INSTANTIATE_TEST_SUITE_P(Locales, EveryLocale, ::testing::ValuesIn(kLocales), LocaleName);

// Bytes in, units out; an empty `units` means the conversion fails as a whole.
struct DecodeCase {
  const char* name;
  const char* locale;
  std::string bytes;
  WideString units;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

const DecodeCase kDecodeCases[] = {
#if defined(_WIN32)
    // The runtime's "C" locale maps the bytes 80-FF to U+0080-U+00FF.
    {"C_HighBytes", "C", Bytes({0x61, 0x80, 0xE9, 0xFF}), Units({0x61, 0x80, 0xE9, 0xFF})},
    {"Cp1252_Euro", ".1252", Bytes({0x80, 0xE9}), Units({0x20AC, 0xE9})},
    {"Cp932_Hiragana", ".932", Bytes({0x61, 0x82, 0xA0, 0x92, 0x86}),
     Units({0x61, 0x3042, 0x4E2D})},
    {"Cp932_CutInsideCharacter", ".932", Bytes({0x61, 0x82, 0xA0, 0x81}), Units({})},
    {"Cp932_InvalidByte", ".932", Bytes({0x61, 0xA0, 0x62}), Units({})},
#else
    // glibc's "C" locale is ASCII only.
    {"C_HighByteFails", "C", Bytes({0x61, 0x62, 0xE9}), Units({})},
    {"Posix_HighByteFails", "POSIX", Bytes({0x80, 0x61}), Units({})},
    {"Utf8_Latin", "C.UTF-8", Bytes({0x68, 0xC3, 0xA9}), Units({0x68, 0xE9})},
    {"Utf8_AboveBmpIsAPair", "C.UTF-8", Bytes({0x61, 0xF0, 0x9F, 0x98, 0x80}),
     Units({0x61, 0xD83D, 0xDE00})},
    {"Utf8_CutInsideCharacter", "C.UTF-8", Bytes({0x61, 0x62, 0xC3}), Units({})},
    {"Utf8_InvalidByte", "C.UTF-8", Bytes({0x61, 0xFF, 0x62}), Units({})},
    {"Utf8_EncodedSurrogate", "C.UTF-8", Bytes({0x61, 0xED, 0xA0, 0x80}), Units({})},
    {"Utf8_Overlong", "C.UTF-8", Bytes({0xC0, 0x80}), Units({})},
    // The C library decodes these to values above U+10FFFF, which no wide text can hold.
    {"Utf8_AboveMaximum", "C.UTF-8", Bytes({0x61, 0xF4, 0x90, 0x80, 0x80}), Units({})},
    {"Utf8_FiveByteForm", "C.UTF-8", Bytes({0x61, 0xF8, 0x88, 0x80, 0x80, 0x80}), Units({})},
    {"Utf8_SixByteForm", "C.UTF-8", Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), Units({})},
    {"EnUtf8_Cjk", "en_US.UTF-8", Bytes({0xE4, 0xB8, 0xAD}), Units({0x4E2D})},
    {"Latin1_EveryHighByte", "fr_FR.ISO-8859-1", Bytes({0x80, 0xA0, 0xE9, 0xFF}),
     Units({0x80, 0xA0, 0xE9, 0xFF})},
    {"Latin1_German", "de_DE.ISO-8859-1", Bytes({0x53, 0x74, 0x72, 0x61, 0xDF, 0x65}),
     Units({0x53, 0x74, 0x72, 0x61, 0xDF, 0x65})},
    {"EucJp_Kana", "ja_JP.EUC-JP", Bytes({0x61, 0xA4, 0xA2, 0xC3, 0xE6}),
     Units({0x61, 0x3042, 0x4E2D})},
    {"EucJp_CutInsideCharacter", "ja_JP.EUC-JP", Bytes({0x61, 0xA4, 0xA2, 0xA4}), Units({})},
    {"EucJp_InvalidSecondByte", "ja_JP.EUC-JP", Bytes({0xA4, 0x41, 0x62}), Units({})},
    {"Gb18030_Han", "zh_CN.GB18030", Bytes({0xD6, 0xD0, 0x61}), Units({0x4E2D, 0x61})},
    {"Gb18030_FourByteAboveBmp", "zh_CN.GB18030", Bytes({0x94, 0x39, 0xFC, 0x36}),
     Units({0xD83D, 0xDE00})},
    {"Gb18030_CutInsideCharacter", "zh_CN.GB18030", Bytes({0x61, 0x94, 0x39}), Units({})},
#endif
};

class StringToWideStringTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(StringToWideStringTable, BytesToUnits) {
  const DecodeCase& c = GetParam();
  VESK_ENTER_LOCALE(c.locale);
  EXPECT_EQ(Hex(StringToWideString(c.bytes.data(), static_cast<int>(c.bytes.size()))),
            Hex(c.units));
  EXPECT_EQ(Hex(StringToWideString(c.bytes)), Hex(c.units));
}

INSTANTIATE_TEST_SUITE_P(Cases, StringToWideStringTable, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                           return std::string(info.param.name);
                         });

// Units in, bytes out; empty `bytes` means the conversion fails as a whole.
struct EncodeCase {
  const char* name;
  const char* locale;
  WideString units;
  std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

const EncodeCase kEncodeCases[] = {
#if defined(_WIN32)
    {"C_Latin1Range", "C", Units({0x61, 0x80, 0xE9, 0xFF}), Bytes({0x61, 0x80, 0xE9, 0xFF})},
    {"C_AboveFF", "C", Units({0x61, 0x100}), Bytes({})},
    {"Cp1252_Euro", ".1252", Units({0x20AC, 0xE9}), Bytes({0x80, 0xE9})},
    // The runtime's own wcrtomb would write 'A' and 'a' (best fit).
    {"Cp1252_NoBestFit", ".1252", Units({0x61, 0x100}), Bytes({})},
    {"Cp1252_NoBestFitSmall", ".1252", Units({0x101}), Bytes({})},
    {"Cp1252_Han", ".1252", Units({0x61, 0x4E2D, 0x62}), Bytes({})},
    {"Cp932_Kana", ".932", Units({0x61, 0x3042, 0x4E2D}), Bytes({0x61, 0x82, 0xA0, 0x92, 0x86})},
    // The runtime's own wcrtomb would write 'e' (best fit).
    {"Cp932_NoBestFit", ".932", Units({0x63, 0x61, 0x66, 0xE9}), Bytes({})},
    // A 16-bit wchar_t hands each unit of a pair over by itself, and neither is a character.
    {"Cp932_PairUnitsAlone", ".932", Units({0xD83D, 0xDE00}), Bytes({})},
    {"Cp1252_PairUnitsAlone", ".1252", Units({0x61, 0xD83D, 0xDE00}), Bytes({})},
#else
    {"C_AsciiOnly", "C", Units({0x61, 0xE9}), Bytes({})},
    {"Utf8_Latin", "C.UTF-8", Units({0x68, 0xE9}), Bytes({0x68, 0xC3, 0xA9})},
    {"Utf8_Han", "C.UTF-8", Units({0x4E2D}), Bytes({0xE4, 0xB8, 0xAD})},
    // A 32-bit wchar_t carries a valid pair as the character it stands for.
    {"Utf8_PairIsOneCharacter", "C.UTF-8", Units({0x61, 0xD83D, 0xDE00}),
     Bytes({0x61, 0xF0, 0x9F, 0x98, 0x80})},
    {"Utf8_UnpairedHigh", "C.UTF-8", Units({0x61, 0xD800, 0x62}), Bytes({})},
    {"Utf8_UnpairedLow", "C.UTF-8", Units({0x61, 0xDC00, 0x62}), Bytes({})},
    {"Utf8_FinalHigh", "C.UTF-8", Units({0x61, 0xD83D}), Bytes({})},
    {"Utf8_LowBeforeHigh", "C.UTF-8", Units({0xDE00, 0xD83D}), Bytes({})},
    {"Latin1_HighRange", "fr_FR.ISO-8859-1", Units({0x80, 0xE9, 0xFF}), Bytes({0x80, 0xE9, 0xFF})},
    {"Latin1_Han", "fr_FR.ISO-8859-1", Units({0x61, 0x4E2D, 0x62}), Bytes({})},
    {"Latin1_Euro", "de_DE.ISO-8859-1", Units({0x20AC}), Bytes({})},
    {"EucJp_Kana", "ja_JP.EUC-JP", Units({0x61, 0x3042, 0x4E2D}),
     Bytes({0x61, 0xA4, 0xA2, 0xC3, 0xE6})},
    {"EucJp_Emoji", "ja_JP.EUC-JP", Units({0xD83D, 0xDE00}), Bytes({})},
    {"Gb18030_Han", "zh_CN.GB18030", Units({0x4E2D}), Bytes({0xD6, 0xD0})},
    {"Gb18030_PairIsOneCharacter", "zh_CN.GB18030", Units({0xD83D, 0xDE00}),
     Bytes({0x94, 0x39, 0xFC, 0x36})},
    {"Gb18030_UnpairedSurrogate", "zh_CN.GB18030", Units({0x4E2D, 0xDE00}), Bytes({})},
#endif
};

class WideStringToStringTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(WideStringToStringTable, UnitsToBytes) {
  const EncodeCase& c = GetParam();
  VESK_ENTER_LOCALE(c.locale);
  EXPECT_EQ(Hex(WideStringToString(c.units.data(), static_cast<int>(c.units.size()))),
            Hex(c.bytes));
  EXPECT_EQ(Hex(WideStringToString(c.units)), Hex(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, WideStringToStringTable, ::testing::ValuesIn(kEncodeCases),
                         [](const ::testing::TestParamInfo<EncodeCase>& info) {
                           return std::string(info.param.name);
                         });

// One bad character anywhere makes the whole result empty, however long the good part is.
TEST(LocaleConversions, AllOrNothingAnywhereInLongText) {
  VESK_ENTER_LOCALE(vesk_test::kLatin1Locale);
  const std::string good(3000, 'g');
  EXPECT_EQ(StringToWideString(good).size(), good.size());
  WideString wide(3000, static_cast<vesk::WideChar>('w'));
  for (size_t at : {0u, 1u, 1499u, 2999u}) {
    WideString bad = wide;
    bad[at] = static_cast<vesk::WideChar>(0x4E2D);
    EXPECT_TRUE(WideStringToString(bad).empty()) << at;
  }
  EXPECT_EQ(WideStringToString(wide), std::string(3000, 'w'));
}

TEST(LocaleConversions, AllOrNothingForBadBytesInLongText) {
  VESK_ENTER_LOCALE(vesk_test::kCjkLocale);
#if defined(_WIN32)
  const std::string bad_byte = Bytes({0xA0});  // no character of code page 932
#else
  const std::string bad_byte = Bytes({0xA4, 0x41});  // EUC-JP lead byte without its trail
#endif
  const std::string good(3000, 'g');
  for (size_t at : {0u, 1u, 1499u, 2999u, 3000u}) {
    const std::string bad = good.substr(0, at) + bad_byte + good.substr(at);
    EXPECT_TRUE(StringToWideString(bad).empty()) << at;
  }
}

#if !defined(_WIN32)
TEST(LocaleConversions, Utf8LocaleRoundTripKeepsCharactersAboveBmp) {
  VESK_ENTER_LOCALE("C.UTF-8");
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBFz";
  const WideString wide = StringToWideString(text);
  EXPECT_EQ(Hex(wide), Hex(Units({0x61, 0xE9, 0x4E2D, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF, 0x7A})));
  EXPECT_EQ(Hex(WideStringToString(wide)), Hex(text));
}
#endif

}  // namespace
