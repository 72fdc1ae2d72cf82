#include "options.h"

namespace vesk_tool {
namespace {

const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name) {
  for (const OptionSpec& s : specs) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char name) {
  for (const OptionSpec& s : specs) {
    if (s.short_name != 0 && s.short_name == name) return &s;
  }
  return nullptr;
}

}  // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  ParsedArgs out;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    const OptionSpec* option = nullptr;
    std::string inline_value;
    bool has_inline_value = false;
    if (arg[1] == '-') {
      std::string name = arg.substr(2);
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        inline_value = name.substr(eq + 1);
        has_inline_value = true;
        name.resize(eq);
      }
      option = FindLong(specs, name);
      if (option == nullptr) {
        out.error = "unknown option '--" + name + "'";
        return out;
      }
    } else {
      option = FindShort(specs, arg[1]);
      if (option == nullptr) {
        out.error = "unknown option '" + arg.substr(0, 2) + "'";
        return out;
      }
      if (arg.size() > 2) {
        inline_value = arg.substr(2);
        has_inline_value = true;
      }
    }
    if (!option->takes_value) {
      if (has_inline_value) {
        out.error = "option '--" + option->name + "' takes no value";
        return out;
      }
      out.flags.insert(option->name);
      continue;
    }
    if (!has_inline_value) {
      if (i + 1 >= args.size()) {
        out.error = "option '--" + option->name + "' needs a value";
        return out;
      }
      inline_value = args[++i];
    }
    out.values[option->name] = inline_value;
  }
  return out;
}

}  // namespace vesk_tool
