// Where `vesk convert -o` writes, on every platform: (target before, arguments) -> (exit code,
// message, target after).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace {

using vesk_test::ReadFileBytes;
using vesk_test::RunProgram;
using vesk_test::Shown;
using vesk_test::TempPath;
using vesk_test::WriteFileBytes;

struct TargetCase {
  const char* label;
  const char* old_content;  // null: no file before
  std::string input;
  int exit_code;
  const char* new_content;  // null: no file after
};

TEST(VeskOutput, AFileChangesOnlyWhenTheWholeConversionSucceeded) {
  const TargetCase cases[] = {
      {"created", nullptr, "new", 0, "new"},
      {"replaced", "old text", "new", 0, "new"},
      {"emptied", "old text", "", 0, ""},
      {"kept after a fault", "old text", "new\xff", 1, "old text"},
      {"not created after a fault", nullptr, "new\xff", 1, nullptr},
  };
  // Non-ASCII names go through the wide API on Windows.
  for (const char* name : {"out.txt", "\xe5\x87\xba\xe5\x8a\x9b.txt"}) {
    for (const TargetCase& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " " + name);
      const std::string in = TempPath("in_\xe6\x97\xa5\xe6\x9c\xac.txt"), out = TempPath(name);
      WriteFileBytes(in, c.input);
      vesk_test::RemoveFile(out);
      if (c.old_content != nullptr) WriteFileBytes(out, c.old_content);
      const auto result =
          RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-8", in, "-o", out}, "");
      EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
      bool exists = false;
      const std::string after = ReadFileBytes(out, &exists);
      EXPECT_EQ(exists, c.new_content != nullptr);
      if (c.new_content != nullptr) {
        EXPECT_EQ(after, c.new_content);
      }
      if (c.exit_code == 1) {
        EXPECT_NE(result.err.find(Shown(in) + ":1:4:"), std::string::npos) << result.err;
      }
      const auto checked = RunProgram("vesk", {"check", in}, "");
      EXPECT_EQ(checked.exit_code, c.exit_code);
    }
  }
}

TEST(VeskOutput, AFolderIsRefusedBeforeAnyInputIsRead) {
  // The input never ends: a tool that read it first would not come back.
  const std::string folder = vesk_test::ExecutableFolder();
  const auto result = RunProgram(
      "vesk",
      {"convert", "-f", "utf-8", "-t", "utf-16le", "-o", folder.substr(0, folder.size() - 1)}, "",
      [] {
        vesk_test::RunOptions options;
        options.input_path = vesk_test::EndlessInput();
        return options;
      }());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("vesk convert: cannot write '"), std::string::npos) << result.err;
}

TEST(VeskOutput, AFileWithMoreLinksGetsTheTextCopiedIn) {
  const std::string in = TempPath("link_in"), out = TempPath("link_a"), other = TempPath("link_b");
  WriteFileBytes(in, "new");
  WriteFileBytes(out, "old text");
  vesk_test::RemoveFile(other);
  ASSERT_TRUE(vesk_test::MakeHardLink(out, other));
  const auto result =
      RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-8", in, "-o", out}, "");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(out, nullptr), "new");
  EXPECT_EQ(ReadFileBytes(other, nullptr), "new");
  vesk_test::RemoveFile(other);
}

}  // namespace
