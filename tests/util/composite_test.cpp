// Utf8ToString and StringToUtf8: the two steps chained, their failure rules, and the overloads.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <vesk/util/string_convert.h>

#include "util/string_convert_support.h"

namespace {

using vesk::NarrowString;
using vesk::WideString;
using vesk::util::StringToUtf8;
using vesk::util::Utf8ToString;
using vesk_test::Bytes;
using vesk_test::Hex;
using vesk_test::ScopedLocale;

#define VESK_ENTER_LOCALE(name)                                                    \
  ScopedLocale scoped_locale(name);                                                \
  if (!scoped_locale.ok()) {                                                       \
    GTEST_SKIP() << "locale " << (name) << " is not installed (.ci/run makes it)"; \
  }

// Same text in UTF-8 and in a locale's encoding; `locale_bytes` empty: not representable.
struct CompositeCase {
  const char* name;
  const char* locale;
  std::string utf8;
  std::string locale_bytes;
};

void PrintTo(const CompositeCase& c, std::ostream* os) { *os << c.name; }

const CompositeCase kCases[] = {
    {"C_Ascii", "C", "abc", "abc"},
    {"Latin1_Cafe", vesk_test::kLatin1Locale, "caf\xC3\xA9", "caf\xE9"},
#if defined(_WIN32)
    {"C_Latin1Range", "C", "\xC2\x80\xC3\xBF", "\x80\xFF"},
    {"Cp1252_Euro", ".1252", "\xE2\x82\xAC", "\x80"},
    {"Cp932_Kana", ".932", "a\xE3\x81\x82", "a\x82\xA0"},
#else
    {"Utf8_Identity", "C.UTF-8", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
     "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
    {"EucJp_Kana", "ja_JP.EUC-JP", "a\xE3\x81\x82", "a\xA4\xA2"},
    {"Gb18030_Emoji", "zh_CN.GB18030", "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},
#endif
};

class CompositeTable : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(CompositeTable, BothDirectionsAndOverloads) {
  const CompositeCase& c = GetParam();
  VESK_ENTER_LOCALE(c.locale);
  const int utf8_length = static_cast<int>(c.utf8.size());
  const int locale_length = static_cast<int>(c.locale_bytes.size());
  EXPECT_EQ(Hex(Utf8ToString(c.utf8.data(), utf8_length)), Hex(c.locale_bytes));
  EXPECT_EQ(Hex(Utf8ToString(c.utf8.c_str())), Hex(c.locale_bytes));
  EXPECT_EQ(Hex(Utf8ToString(c.utf8)), Hex(c.locale_bytes));
  EXPECT_EQ(Hex(StringToUtf8(c.locale_bytes.data(), locale_length)), Hex(c.utf8));
  EXPECT_EQ(Hex(StringToUtf8(c.locale_bytes.c_str())), Hex(c.utf8));
  EXPECT_EQ(Hex(StringToUtf8(c.locale_bytes)), Hex(c.utf8));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompositeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CompositeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Utf8ToString, IllFormedUtf8DropsTheRest) {
  VESK_ENTER_LOCALE(vesk_test::kLatin1Locale);
  EXPECT_EQ(Utf8ToString(Bytes({0x61, 0x62, 0xFF, 0x63})), "ab");
  // The part before the bad sequence is converted as a whole: its é is in Latin-1.
  EXPECT_EQ(Hex(Utf8ToString(Bytes({0xC3, 0xA9, 0xE2, 0x82}))), Hex(Bytes({0xE9})));
}

TEST(Utf8ToString, UnrepresentableCharacterEmptiesTheResult) {
  VESK_ENTER_LOCALE(vesk_test::kLatin1Locale);
  EXPECT_TRUE(Utf8ToString("abc\xE4\xB8\xAD"
                           "def")
                  .empty());
  // A character outside the BMP: a pair that the Latin-1 encoding cannot represent.
  EXPECT_TRUE(Utf8ToString("x\xF0\x9F\x98\x80").empty());
}

TEST(StringToUtf8, InvalidMultibyteTextEmptiesTheResult) {
#if defined(_WIN32)
  VESK_ENTER_LOCALE(".932");
  EXPECT_TRUE(StringToUtf8("abc\xA0").empty());
  EXPECT_TRUE(StringToUtf8("abc\x82").empty());  // cut inside a two-byte character
#else
  {
    VESK_ENTER_LOCALE("C");
    EXPECT_TRUE(StringToUtf8("abc\xE9").empty());
  }
  VESK_ENTER_LOCALE("C.UTF-8");
  EXPECT_TRUE(StringToUtf8("abc\xFF"
                           "def")
                  .empty());
  EXPECT_TRUE(StringToUtf8("abc\xC3").empty());
#endif
}

TEST(Composite, EmbeddedNulAndNullTexts) {
  VESK_ENTER_LOCALE("C");
  const NarrowString with_nul = Bytes({0x61, 0x00, 0x62});
  EXPECT_EQ(Hex(Utf8ToString(with_nul)), Hex(with_nul));
  EXPECT_EQ(Hex(StringToUtf8(with_nul)), Hex(with_nul));
  EXPECT_EQ(Hex(Utf8ToString(with_nul.data(), 3)), Hex(with_nul));
  EXPECT_EQ(Hex(StringToUtf8(with_nul.data(), 3)), Hex(with_nul));
  EXPECT_EQ(Utf8ToString(with_nul.data()), "a");
  EXPECT_EQ(StringToUtf8(with_nul.data()), "a");
  const char* null_text = nullptr;
  EXPECT_TRUE(Utf8ToString(null_text).empty());
  EXPECT_TRUE(StringToUtf8(null_text).empty());
  for (int length : {-1, 0, 3, 100}) {
    EXPECT_TRUE(Utf8ToString(null_text, length).empty()) << length;
    EXPECT_TRUE(StringToUtf8(null_text, length).empty()) << length;
  }
  EXPECT_TRUE(Utf8ToString(NarrowString()).empty());
  EXPECT_TRUE(StringToUtf8(NarrowString()).empty());
}

// The conversions keep no state: threads converting at once get what one thread gets.
TEST(Composite, ConcurrentCallsAgreeWithOneThread) {
  VESK_ENTER_LOCALE(vesk_test::kLatin1Locale);
  std::mt19937 rng(99);
  std::vector<std::string> inputs;
  for (int i = 0; i < 16; ++i) inputs.push_back(vesk_test::RandomUtf8WithFaults(rng, 700));
  inputs.push_back("caf\xC3\xA9 cr\xC3\xA8me");
  struct Expected {
    WideString wide;
    NarrowString utf8;
    NarrowString local;
    NarrowString back;
  };
  std::vector<Expected> expected;
  for (const std::string& in : inputs) {
    const WideString wide = vesk::util::Utf8ToWideString(in);
    const NarrowString local = Utf8ToString(in);
    expected.push_back({wide, vesk::util::WideStringToUtf8(wide), local, StringToUtf8(local)});
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        const size_t i = static_cast<size_t>(round * 7 + t) % inputs.size();
        const WideString wide = vesk::util::Utf8ToWideString(inputs[i]);
        if (wide != expected[i].wide) ++mismatches;
        if (vesk::util::WideStringToUtf8(wide) != expected[i].utf8) ++mismatches;
        if (Utf8ToString(inputs[i]) != expected[i].local) ++mismatches;
        if (StringToUtf8(expected[i].local) != expected[i].back) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(expected.back().local, "caf\xE9 cr\xE8me");
}

}  // namespace
