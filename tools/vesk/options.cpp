#include "options.h"

namespace vesk_tool {
namespace {

const OptionSpec* Find(const std::vector<OptionSpec>& specs, const std::string& long_name,
                       char short_name) {
  for (const OptionSpec& s : specs) {
    if (short_name != 0 ? s.short_name == short_name : s.name == long_name) return &s;
  }
  return nullptr;
}

std::string Shown(const OptionSpec& option) {
  return option.short_name != 0 && option.name.empty() ? std::string("-") + option.short_name
                                                       : "--" + option.name;
}

// Stores an option's value; false with the error set when it contradicts an earlier one.
bool Store(ParsedArgs* out, const OptionSpec& option, const std::string& value) {
  const auto it = out->values.find(option.name);
  const bool same = it == out->values.end() || it->second == value ||
                    (option.same_value != nullptr && option.same_value(it->second, value));
  if (!same) {
    out->error = "option '" + Shown(option) + "' given twice with different values";
    return false;
  }
  out->values[option.name] = value;
  return true;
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
    if (arg[1] == '-') {
      std::string name = arg.substr(2);
      const size_t eq = name.find('=');
      if (eq != std::string::npos) name.resize(eq);
      const OptionSpec* option = Find(specs, name, 0);
      if (option == nullptr) {
        out.error = "unknown option '--" + name + "'";
        return out;
      }
      if (!option->takes_value) {
        if (eq != std::string::npos) {
          out.error = "option '--" + name + "' takes no value";
          return out;
        }
        out.flags.insert(option->name);
        continue;
      }
      if (eq == std::string::npos && i + 1 >= args.size()) {
        out.error = "option '--" + name + "' needs a value";
        return out;
      }
      if (!Store(&out, *option, eq != std::string::npos ? arg.substr(eq + 3) : args[++i])) {
        return out;
      }
      continue;
    }
    // Short options: flags may be grouped; one that takes a value takes the rest of the
    // argument, or the next argument.
    for (size_t k = 1; k < arg.size(); ++k) {
      const OptionSpec* option = Find(specs, "", arg[k]);
      if (option == nullptr) {
        out.error = std::string("unknown option '-") + arg[k] + "'";
        return out;
      }
      if (!option->takes_value) {
        out.flags.insert(option->name);
        continue;
      }
      if (k + 1 == arg.size() && i + 1 >= args.size()) {
        out.error = std::string("option '-") + arg[k] + "' needs a value";
        return out;
      }
      if (!Store(&out, *option, k + 1 < arg.size() ? arg.substr(k + 1) : args[++i])) return out;
      break;
    }
  }
  return out;
}

}  // namespace vesk_tool
