// Command-line parsing for the vesk tool: long options (--name, --name=value, --name value),
// short ones (-o value, -ovalue, and flags grouped as -ch), "--" to end the options and "-" as
// a positional argument (standard input). An option's value is taken as it is, even when it
// starts with a dash.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vesk_tool {

struct OptionSpec {
  std::string name;  // long name without the dashes
  char short_name;   // 0 when there is none
  bool takes_value;
  // When two values given for the option mean the same (null: when they are equal).
  bool (*same_value)(const std::string&, const std::string&) = nullptr;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // options that take a value
  std::set<std::string> flags;                // options without one
  std::string error;                          // empty when the arguments are well-formed

  bool Has(const std::string& name) const {
    return flags.count(name) != 0 || values.count(name) != 0;
  }
};

// Parses args (without the program and command names) against the given options. An unknown
// option, a missing value, a value given to a flag, or one option given twice with values of
// different meaning sets `error`.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

}  // namespace vesk_tool
