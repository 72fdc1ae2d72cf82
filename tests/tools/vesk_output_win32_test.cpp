// Where `vesk convert -o` writes on Windows: devices and read-only files.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace {

using vesk_test::ReadFileBytes;
using vesk_test::RunProgram;
using vesk_test::WriteFileBytes;

TEST(VeskOutputWin32, DevicesAreWrittenDirectly) {
  const auto result =
      RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-16le", "-o", "NUL"}, "text");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

TEST(VeskOutputWin32, AReadOnlyFileIsRefusedWithTheSystemMessage) {
  const std::string target = vesk_test::TempPath("readonly.txt");
  WriteFileBytes(target, "old text");
  ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  const auto result =
      RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-8", "-o", target}, "new");
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("cannot write '"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("denied"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFileBytes(target, nullptr), "old text");
  ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
