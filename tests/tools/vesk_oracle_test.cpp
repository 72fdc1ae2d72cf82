// The tool against two independent oracles, on every leg: Python's codecs for --replace, -c,
// --lenient and the offset of a strict fault; glibc's iconv for well-formed text between every
// pair of encodings, the byte-order-mark forms included. tests/tools/oracle_cases.py writes the
// cases at build time.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace {

struct OracleCase {
  std::string input;
  std::string output;
  int replacements;
};

// One tool run over several inputs: the outputs follow each other, and each input that had
// replacements gets its own count.
struct OracleGroup {
  std::vector<std::string> args;
  std::vector<OracleCase> cases;
};

struct OracleStrict {
  std::vector<std::string> args;
  std::string input;
  int exit_code;
  std::string output;  // exit code 0
  int offset;          // exit code 1: the fault's byte offset
};

#include "vesk_oracle_cases.inc"

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

TEST(VeskOracle, ReplaceDropAndLenientEqualPython) {
  for (const OracleGroup& group : kOracleGroups) {
    std::string flags;
    for (const std::string& a : group.args) flags += a + " ";
    SCOPED_TRACE(flags);
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), group.args.begin(), group.args.end());
    std::string expected;
    std::vector<std::string> names;
    for (size_t i = 0; i < group.cases.size(); ++i) {
      names.push_back(vesk_test::TempPath("oracle_" + std::to_string(i)));
      vesk_test::WriteFileBytes(names.back(), group.cases[i].input);
      args.push_back(names.back());
      expected += group.cases[i].output;
    }
    const auto result = vesk_test::RunProgram("vesk", args, "");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    if (result.out != expected) {
      // Which input differs: each one alone.
      for (size_t i = 0; i < group.cases.size(); ++i) {
        std::vector<std::string> one(args.begin(), args.begin() + 1 + group.args.size());
        one.push_back(names[i]);
        EXPECT_EQ(Hex(vesk_test::RunProgram("vesk", one, "").out), Hex(group.cases[i].output))
            << "input " << Hex(group.cases[i].input);
      }
    }
    const std::string err = vesk_test::Text(result.err);
    for (size_t i = 0; i < group.cases.size(); ++i) {
      const int n = group.cases[i].replacements;
      const std::string line = "vesk convert: " + vesk_test::Shown(names[i]) + ": " +
                               std::to_string(n) + (n == 1 ? " replacement\n" : " replacements\n");
      EXPECT_EQ(err.find(line) != std::string::npos, n != 0)
          << "input " << Hex(group.cases[i].input) << "\n"
          << err;
    }
  }
}

TEST(VeskOracle, StrictEqualsIconvAndPythonsFaultOffset) {
  for (const OracleStrict& c : kOracleStrict) {
    std::string flags;
    for (const std::string& a : c.args) flags += a + " ";
    SCOPED_TRACE(flags + Hex(c.input));
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = vesk_test::RunProgram("vesk", args, c.input);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    if (c.exit_code == 0) {
      EXPECT_EQ(Hex(result.out), Hex(c.output));
    } else {
      EXPECT_NE(result.err.find(": byte offset " + std::to_string(c.offset) + ": "),
                std::string::npos)
          << result.err;
    }
  }
}

}  // namespace
