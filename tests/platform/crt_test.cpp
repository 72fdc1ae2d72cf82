// The C runtime services on both legs: the Microsoft runtime on Windows is the oracle for the
// POSIX backend, so every expectation here is the same on both.
#include <errno.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/crt.h"

namespace vp = vesk::platform;

namespace {

template <typename T>
struct ParseCase {
  const char* text;
  T value;
  int end;  // offset of the end pointer
  bool range_error;
};

template <typename T, typename F>
void RunParseCases(const ParseCase<T>* cases, size_t count, F parse) {
  for (size_t i = 0; i < count; ++i) {
    const ParseCase<T>& c = cases[i];
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    char* end = nullptr;
    errno = 0;
    const T value = parse(c.text, &end, 10);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(end - c.text, c.end);
    if (c.range_error) {
      EXPECT_EQ(errno, ERANGE);
    } else {
      EXPECT_EQ(errno, 0);
    }
    // The end pointer is optional.
    errno = 0;
    EXPECT_EQ(parse(c.text, nullptr, 10), c.value);
  }
}

TEST(CrtStrtol, ReadsThe32BitRange) {
  const ParseCase<vp::LONG> cases[] = {
      {"123", 123, 3, false},
      {"  -42x", -42, 5, false},
      {"+7", 7, 2, false},
      {"\t\n\v\f\r 12", 12, 8, false},
      {"007", 7, 3, false},
      {"2147483647", 2147483647, 10, false},
      {"2147483648", 2147483647, 10, true},
      {"-2147483648", -2147483647 - 1, 11, false},
      {"-2147483649", -2147483647 - 1, 11, true},
      {"99999999999", 2147483647, 11, true},
      {"99999999999999999999999", 2147483647, 23, true},
      {"-99999999999999999999999", -2147483647 - 1, 24, true},
      {"", 0, 0, false},
      {"abc", 0, 0, false},
      {"-", 0, 0, false},
      {"   ", 0, 0, false},
      {"+ 5", 0, 0, false},
      {"--5", 0, 0, false},
      {"0x1A", 0, 1, false},
      {"12 34", 12, 2, false},
  };
  RunParseCases(cases, sizeof cases / sizeof cases[0], vp::strtol);
}

TEST(CrtStrtoul, ReadsThe32BitRangeAndNegatesInTheUnsignedType) {
  const ParseCase<vp::ULONG> cases[] = {
      {"0", 0u, 1, false},
      {"4294967295", 4294967295u, 10, false},
      {"4294967296", 4294967295u, 10, true},
      {"99999999999", 4294967295u, 11, true},
      {"-1", 4294967295u, 2, false},
      {"-4294967295", 1u, 11, false},
      // Out of range below: the Microsoft runtime answers 1, not the maximum.
      {"-4294967296", 1u, 11, true},
      {"-99999999999999999999", 1u, 21, true},
      {" +15z", 15u, 4, false},
      {"x", 0u, 0, false},
  };
  RunParseCases(cases, sizeof cases / sizeof cases[0], vp::strtoul);
}

TEST(CrtStrtoi64, ReadsThe64BitRange) {
  const ParseCase<std::int64_t> cases[] = {
      {"9223372036854775807", INT64_MAX, 19, false},
      {"9223372036854775808", INT64_MAX, 19, true},
      {"-9223372036854775808", INT64_MIN, 20, false},
      {"-9223372036854775809", INT64_MIN, 20, true},
      {"123456789012345678901234567890", INT64_MAX, 30, true},
      {"  -2147483649", -2147483649LL, 13, false},
      {"q", 0, 0, false},
  };
  RunParseCases(cases, sizeof cases / sizeof cases[0], vp::_strtoi64);
}

TEST(CrtStrtoui64, ReadsThe64BitRange) {
  const ParseCase<std::uint64_t> cases[] = {
      {"18446744073709551615", UINT64_MAX, 20, false},
      {"18446744073709551616", UINT64_MAX, 20, true},
      {"-1", UINT64_MAX, 2, false},
      {"-18446744073709551615", 1u, 21, false},
      {"-18446744073709551616", 1u, 21, true},
      {"4294967296", 4294967296ULL, 10, false},
      {"", 0, 0, false},
  };
  RunParseCases(cases, sizeof cases / sizeof cases[0], vp::_strtoui64);
}

// With base 0 or 16, a "0x" needs a hex digit behind it; without one nothing is read, not even
// the 0, and the end pointer stays at the start. All four conversions share the rule.
TEST(CrtStrtol, HexPrefixWithoutAHexDigitIsNoNumber) {
  struct Case {
    const char* text;
    long long value;
    int end;
  };
  const Case cases[] = {
      {"0x", 0, 0},    {"-0x", 0, 0},    {"0xg", 0, 0}, {" 0X", 0, 0},  {"+0x ", 0, 0},
      {"0x1A", 26, 4}, {"-0xf", -15, 4}, {"0", 0, 1},   {"00x1", 0, 2}, {"0x0x1", 0, 3},
  };
  for (int base : {0, 16}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("text \"") + c.text + "\" base " + std::to_string(base));
      char* end = nullptr;
      EXPECT_EQ(vp::strtol(c.text, &end, base), c.value);
      EXPECT_EQ(end - c.text, c.end);
      end = nullptr;
      EXPECT_EQ(vp::_strtoi64(c.text, &end, base), c.value);
      EXPECT_EQ(end - c.text, c.end);
      end = nullptr;
      EXPECT_EQ(vp::strtoul(c.text, &end, base), static_cast<vp::ULONG>(c.value));
      EXPECT_EQ(end - c.text, c.end);
      end = nullptr;
      EXPECT_EQ(vp::_strtoui64(c.text, &end, base), static_cast<std::uint64_t>(c.value));
      EXPECT_EQ(end - c.text, c.end);
    }
  }
}

int Count(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vp::_vscprintf(format, args);
  va_end(args);
  return n;
}

int Write(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vp::_vsnprintf(buffer, count, format, args);
  va_end(args);
  return n;
}

TEST(CrtVscprintf, CountsWithoutTheTerminator) {
  EXPECT_EQ(Count("%c", 0), 1);
  EXPECT_EQ(Count("%d", 12345), 5);
  EXPECT_EQ(Count("%s", ""), 0);
  EXPECT_EQ(Count("%5d|%-3s|", 7, "a"), 10);
  EXPECT_EQ(Count("100%%"), 4);
  EXPECT_EQ(Count("%*d", 5000, 1), 5000);
}

TEST(CrtVsnprintf, FollowsTheMicrosoftReturnRules) {
  struct Case {
    size_t count;
    int result;
    const char* written;  // the bytes that must be in the buffer
    size_t written_length;
  };
  // "abc" is 3 bytes: room for a NUL, exact fit without one, one short, nothing.
  const Case cases[] = {
      {8, 3, "abc\0", 4}, {4, 3, "abc\0", 4}, {3, 3, "abc", 3},
      {2, -1, "ab", 2},   {1, -1, "a", 1},    {0, -1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Write(buffer, c.count, "%s", "abc"), c.result);
    EXPECT_EQ(std::memcmp(buffer, c.written, c.written_length), 0);
    // Nothing is written after what the rules allow.
    for (size_t i = c.written_length; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
  }
  // No buffer and a size of 0 ask for the length.
  EXPECT_EQ(Write(nullptr, 0, "%s", "abc"), 3);
  EXPECT_EQ(Write(nullptr, 0, "%s|%*d", "abc", 5000, 1), 5004);
  EXPECT_EQ(Write(nullptr, 0, "%s", ""), 0);
}

// A wide character that the C locale's multibyte encoding cannot hold makes %ls unformattable.
const wchar_t kEuro[] = {static_cast<wchar_t>(0x20AC), 0};

TEST(CrtVscprintf, NegativeWhenTheOutputCannotBeFormatted) {
  EXPECT_LT(Count("a%lsb", kEuro), 0);
  char buffer[16];
  EXPECT_EQ(Write(buffer, sizeof buffer, "a%lsb", kEuro), -1);
}

TEST(CrtVsnprintf, KeepsAnEmbeddedNul) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(Write(buffer, sizeof buffer, "a%cb", 0), 3);
  EXPECT_EQ(std::memcmp(buffer, "a\0b\0", 4), 0);
  EXPECT_EQ(Write(buffer, 0, "%s", ""), 0);
}

// Character classes and case mapping in the C locale, for every byte given as 0 to 255.
TEST(CrtCtype, ClassesAndCaseOfEveryByteInTheCLocale) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const bool blank = b == ' ' || (b >= '\t' && b <= '\r');
    const bool digit = b >= '0' && b <= '9';
    EXPECT_EQ(vp::isspace(b) != 0, blank);
    EXPECT_EQ(vp::isdigit(b) != 0, digit);
    const int upper = (b >= 'a' && b <= 'z') ? b - 'a' + 'A' : b;
    const int lower = (b >= 'A' && b <= 'Z') ? b - 'A' + 'a' : b;
    EXPECT_EQ(vp::toupper(b) & 0xFF, upper);
    EXPECT_EQ(vp::tolower(b) & 0xFF, lower);
  }
}

}  // namespace
