// The module's boundary: type widths, version and the module's file name, on both legs.
#include <climits>
#include <cstdint>
#include <regex>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>
#include <vesk/config.h>

namespace {

TEST(Boundary, TypeWidthsAreTheSameOnEveryLeg) {
  EXPECT_EQ(sizeof(bool), 1u);
  EXPECT_EQ(static_cast<int>(true), 1);
  EXPECT_EQ(sizeof(short) * CHAR_BIT, 16u);
  EXPECT_EQ(sizeof(int) * CHAR_BIT, 32u);
  EXPECT_EQ(sizeof(vesk::Long) * CHAR_BIT, 32u);
  EXPECT_EQ(sizeof(vesk::ULong) * CHAR_BIT, 32u);
  EXPECT_TRUE(std::is_signed<vesk::Long>::value);
  EXPECT_TRUE(std::is_unsigned<vesk::ULong>::value);
  EXPECT_EQ(sizeof(long long) * CHAR_BIT, 64u);
  EXPECT_EQ(sizeof(vesk::WideChar) * CHAR_BIT, 16u);
  EXPECT_EQ(sizeof(vesk::WideString::value_type) * CHAR_BIT, 16u);
  EXPECT_TRUE((std::is_same<vesk::NarrowString, std::string>::value));
  EXPECT_EQ(static_cast<long long>(vesk::ULong(0) - 1), 4294967295LL);
}

TEST(Boundary, VersionIsOnePointThree) {
  EXPECT_EQ(VESK_VERSION_MAJOR, 1);
  EXPECT_EQ(VESK_VERSION_MINOR, 3);
  EXPECT_STREQ(VESK_VERSION_STRING, "1.3");
}

TEST(Boundary, ModuleFileNameNamesToolsetRuntimeAndVersion) {
  const std::string name = VESK_TEST_MODULE_FILE_NAME;
#if defined(_WIN64)
  const std::regex pattern("vesk_basics-mgw[0-9]+x64-mt-1_3\\.dll");
#elif defined(_WIN32)
  const std::regex pattern("vesk_basics-mgw[0-9]+-mt-1_3\\.dll");
#else
  const std::regex pattern("vesk_basics-(gcc|clang)[0-9]+-mt-1_3\\.so");
#endif
  EXPECT_TRUE(std::regex_match(name, pattern)) << name;
}

}  // namespace
