// The tool's option parser.
#include <gtest/gtest.h>

#include "options.h"

namespace {

using vesk_tool::ParseArgs;

const std::vector<vesk_tool::OptionSpec> kSpecs = {
    {"from", 0, true}, {"output", 'o', true}, {"lenient", 0, false}};

TEST(ToolOptions, ParsesValuesFlagsAndPositionals) {
  const auto p = ParseArgs({"--from", "utf-8", "in.txt", "--lenient", "-o", "out", "-"}, kSpecs);
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.values.at("from"), "utf-8");
  EXPECT_EQ(p.values.at("output"), "out");
  EXPECT_TRUE(p.Has("lenient"));
  EXPECT_EQ(p.positional, (std::vector<std::string>{"in.txt", "-"}));

  const auto q = ParseArgs({"--from=utf-16le", "-oout", "--", "--lenient"}, kSpecs);
  EXPECT_EQ(q.error, "");
  EXPECT_EQ(q.values.at("from"), "utf-16le");
  EXPECT_EQ(q.values.at("output"), "out");
  EXPECT_FALSE(q.Has("lenient"));
  EXPECT_EQ(q.positional, (std::vector<std::string>{"--lenient"}));
}

TEST(ToolOptions, RejectsMalformedArguments) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--to", "x"}, "unknown option '--to'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--from"}, "option '--from' needs a value"},
      {{"--lenient=yes"}, "option '--lenient' takes no value"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseArgs(c.args, kSpecs).error, c.error);
}

}  // namespace
