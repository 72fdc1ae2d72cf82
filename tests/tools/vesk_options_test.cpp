// The vesk tool's command-line conventions, as iconv, uconv and coreutils users expect them:
// (arguments, input) -> (exit code, standard output, standard error).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace {

using vesk_test::RunProgram;
using vesk_test::Shown;
using vesk_test::Text;

struct UsageCase {
  const char* label;
  std::vector<std::string> args;
  std::string input;
  int exit_code;
  std::string out;       // standard output, exactly
  std::string err_part;  // found in standard error; empty: standard error is empty
};

TEST(VeskOptions, ArgumentsFollowTheCommonConventions) {
  const std::string missing = vesk_test::TempPath("opt_missing");
  vesk_test::RemoveFile(missing);
  const UsageCase cases[] = {
      {"short forms",
       {"convert", "-f", "utf-8", "-t", "utf-16le"},
       "A",
       0,
       std::string("A\0", 2),
       ""},
      {"value joined", {"convert", "-futf-8", "--to=utf-8"}, "A", 0, "A", ""},
      {"an option's value is never an option",
       {"convert", "-f", "--help", "-t", "utf-8"},
       "",
       2,
       "",
       "unknown encoding '--help'"},
      {"-- ends the options", {"check", "--", "--help"}, "", 2, "", "cannot read '--help'"},
      {"same value twice",
       {"convert", "-f", "utf-8", "--from", "UTF8", "-t", "utf-8", "--to=utf-8"},
       "A",
       0,
       "A",
       ""},
      {"two values",
       {"convert", "-f", "utf-8", "--from", "utf-16le", "-t", "utf-8"},
       "",
       2,
       "",
       "option '--from' given twice with different values"},
      {"two outputs",
       {"convert", "-f", "utf-8", "-t", "utf-8", "-o", "a", "-o", "b"},
       "",
       2,
       "",
       "given twice"},
      {"empty input name", {"check", ""}, "", 2, "", "empty file name"},
      {"empty input name to convert",
       {"convert", "-f", "utf-8", "-t", "utf-8", ""},
       "",
       2,
       "",
       "empty file name"},
      {"empty output name",
       {"convert", "-f", "utf-8", "-t", "utf-8", "-o", ""},
       "",
       2,
       "",
       "empty output file name"},
      {"flag with a value", {"convert", "--lenient=yes"}, "", 2, "", "takes no value"},
      {"modes exclude each other",
       {"convert", "-c", "--replace", "-f", "utf-8", "-t", "utf-8"},
       "",
       2,
       "",
       "exclude each other"},
      {"unknown short option", {"check", "-x"}, "", 2, "", "unknown option '-x'"},
      {"version takes nothing", {"--version", "junk"}, "", 2, "", "unexpected argument 'junk'"},
      {"help of an unknown command", {"help", "frob"}, "", 2, "", "unknown command 'frob'"},
      {"info takes nothing", {"info", "x"}, "", 2, "", "unexpected argument 'x'"},
      {"missing file named",
       {"check", missing},
       "",
       2,
       "",
       "vesk check: cannot read '" + Shown(missing) + "': "},
      // Names in messages cannot forge a line or reach the terminal.
      {"escaped name", {"check", "x\ny\x1b[31m\\"}, "", 2, "", "cannot read 'x\\ny\\e[31m\\\\': "},
      {"escaped encoding",
       {"convert", "-f", "a\rb", "-t", "utf-8"},
       "",
       2,
       "",
       "unknown encoding 'a\\rb'"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = RunProgram("vesk", c.args, c.input);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, c.out);
    if (c.err_part.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(c.err_part), std::string::npos) << result.err;
    }
  }
}

TEST(VeskOptions, HelpAndListAreTheSameEveryWay) {
  for (const char* command : {"check", "convert", "info"}) {
    SCOPED_TRACE(command);
    const auto help = RunProgram("vesk", {command, "--help"}, "");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find(std::string("usage: vesk ") + command), std::string::npos);
    EXPECT_EQ(RunProgram("vesk", {"help", command}, "").out, help.out);
    EXPECT_EQ(RunProgram("vesk", {command, "-h"}, "").out, help.out);
  }
  EXPECT_EQ(RunProgram("vesk", {"help"}, "").out, RunProgram("vesk", {"--help"}, "").out);
  // The help documents how names are shown.
  EXPECT_NE(Text(RunProgram("vesk", {"help", "check"}, "").out).find("\\xHH"), std::string::npos);
  const auto list = RunProgram("vesk", {"convert", "-l"}, "");
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_NE(Text(list.out).find("utf-16le utf16le\n"), std::string::npos) << list.out;
  EXPECT_NE(Text(list.out).find("utf-32 utf32\n"), std::string::npos) << list.out;
  EXPECT_EQ(RunProgram("vesk", {"convert", "--list"}, "").out, list.out);
}

}  // namespace
