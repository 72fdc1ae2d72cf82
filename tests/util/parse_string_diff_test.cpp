// The integer ParseString overloads read decimals themselves; this test holds them to the
// procedure on the C runtime's conversions under every test locale: edge texts built from every
// overflow boundary with signs, leading zeros and the locale's blanks and high bytes around them,
// then random texts.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "util/parse_string_compare.h"
#include "util/text_locale.h"

namespace {

using vesk_test::LocaleChoice;
using vesk_test::ScopedLocale;

// Decimal digits of a non-negative number given as a digit string, plus or minus one.
std::string Increment(std::string digits) {
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
    digits[static_cast<std::size_t>(i)] = '0';
    --i;
  }
  if (i < 0) {
    return "1" + digits;
  }
  ++digits[static_cast<std::size_t>(i)];
  return digits;
}

std::string Decrement(std::string digits) {
  if (digits == "0") {
    return "0";
  }
  int i = static_cast<int>(digits.size()) - 1;
  while (digits[static_cast<std::size_t>(i)] == '0') {
    digits[static_cast<std::size_t>(i)] = '9';
    --i;
  }
  --digits[static_cast<std::size_t>(i)];
  if (digits.size() > 1 && digits[0] == '0') {
    digits.erase(0, 1);
  }
  return digits;
}

// Every limit of the 16-, 32- and 64-bit types and of the digit counts around them.
std::vector<std::string> BoundaryNumbers() {
  const char* limits[] = {"0",
                          "9",
                          "10",
                          "32767",
                          "32768",
                          "65535",
                          "65536",
                          "2147483647",
                          "2147483648",
                          "4294967295",
                          "4294967296",
                          "9999999999",
                          "9223372036854775807",
                          "9223372036854775808",
                          "18446744073709551615",
                          "18446744073709551616",
                          "99999999999999999999",
                          "100000000000000000000",
                          "922337203685477580",
                          "1844674407370955161",
                          "429496729",
                          "214748364"};
  std::vector<std::string> numbers;
  for (const char* limit : limits) {
    numbers.push_back(Decrement(limit));
    numbers.push_back(limit);
    numbers.push_back(Increment(limit));
    // A digit appended right at the cut-off of the overflow test.
    for (char d = '0'; d <= '9'; ++d) {
      numbers.push_back(std::string(limit) + d);
    }
  }
  return numbers;
}

// Bytes that the current locale calls white space, as one-byte strings.
std::vector<std::string> LocaleBlanks() {
  std::vector<std::string> blanks;
  for (int b = 1; b < 256; ++b) {
    if (std::isspace(b) != 0) {
      blanks.push_back(std::string(1, static_cast<char>(b)));
    }
  }
  return blanks;
}

class ParseStringDiffTest : public ::testing::TestWithParam<LocaleChoice> {
 protected:
  void Check(const std::string& text) {
    ++checked_;
    std::string mismatch;
    if (!vesk_test::AllOverloadsAgree(text.c_str(), &mismatch)) {
      ++mismatches_;
      if (mismatches_ <= 20) {
        ADD_FAILURE() << mismatch;
      }
    }
  }
  void Finish() {
    if (vesk::util::reference::RuntimeFlagsHighBytes()) {
      RecordProperty("runtime_conversion",
                     "sets errno on bytes >= 0x80; handed the sign and digit run only");
    }
    EXPECT_EQ(mismatches_, 0u) << "of " << checked_ << " texts";
    EXPECT_GT(checked_, 1000u);
  }

  std::size_t checked_ = 0;
  std::size_t mismatches_ = 0;
};

TEST_P(ParseStringDiffTest, EdgeTexts) {
  ScopedLocale locale(GetParam());
  if (!locale.ok()) {
    GTEST_SKIP() << MissingLocale(GetParam());
  }
  const std::vector<std::string> blanks = LocaleBlanks();
  std::vector<std::string> around = {"",     " ",    "\t\n\v\f\r ", "x",    ".",
                                     "0x",   "e5",   " 1",          "\x80", "\xA0",
                                     "\xB2", "\xE9", "\xFF",        "+",    "-"};
  around.insert(around.end(), blanks.begin(), blanks.end());
  const char* signs[] = {"", "+", "-", "--", "+-", "- "};
  const char* zeros[] = {"", "0", "00000000000000000000000"};
  for (const std::string& number : BoundaryNumbers()) {
    for (const char* sign : signs) {
      for (const char* zero : zeros) {
        const std::string core = std::string(sign) + zero + number;
        Check(core);
        for (const std::string& before : around) {
          Check(before + core);
          Check(core + before);
          Check(before + core + before);
        }
      }
    }
  }
  // Texts without a number.
  for (const std::string& piece : around) {
    Check(piece);
    Check(piece + piece);
  }
  Check("");
  Finish();
}

TEST_P(ParseStringDiffTest, RandomTexts) {
  ScopedLocale locale(GetParam());
  if (!locale.ok()) {
    GTEST_SKIP() << MissingLocale(GetParam());
  }
  const std::vector<std::string> blanks = LocaleBlanks();
  const std::vector<std::string> numbers = BoundaryNumbers();
  std::mt19937 random(20261224);
  auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    const std::size_t pieces = 1 + pick(5);
    for (std::size_t i = 0; i < pieces; ++i) {
      switch (pick(7)) {
        case 0:  // a run of digits
          for (std::size_t n = pick(24); n > 0; --n) {
            text.push_back(static_cast<char>('0' + pick(10)));
          }
          break;
        case 1:
          text += numbers[pick(numbers.size())];
          break;
        case 2:
          text.push_back("+- "[pick(3)]);
          break;
        case 3:
          text += blanks[pick(blanks.size())];
          break;
        case 4:  // any byte but NUL
          text.push_back(static_cast<char>(1 + pick(255)));
          break;
        case 5:  // a byte of the upper half
          text.push_back(static_cast<char>(0x80 + pick(128)));
          break;
        default:
          text.push_back('0');
          break;
      }
    }
    Check(text);
  }
  Finish();
}

INSTANTIATE_TEST_SUITE_P(Locales, ParseStringDiffTest, ::testing::ValuesIn(vesk_test::kTextLocales),
                         [](const ::testing::TestParamInfo<LocaleChoice>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
