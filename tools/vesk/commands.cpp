// vesk: the library's converters from the shell.
//
//   vesk info                      module, version, target, units and CPU fast paths
//   vesk check [FILE...]           strict UTF-8 well-formedness check
//   vesk convert -f ENC -t ENC [options] [INPUT...] [-o OUTPUT]
//   vesk help [COMMAND]
#include "commands.h"

#include <clocale>

#include <vesk/config.h>

#include "driver.h"
#include "encodings.h"
#include "files.h"
#include "help.h"
#include "names.h"
#include "options.h"

namespace vesk_tool {
namespace {

const OptionSpec kHelpOption = {"help", 'h', false};

// Parses a command's options; false with *status set when the run ends here (an error, or
// the help was shown).
bool ParseCommand(const std::string& command, const char* help, std::vector<OptionSpec> specs,
                  const std::vector<std::string>& args, ParsedArgs* parsed, int* status) {
  specs.push_back(kHelpOption);
  *parsed = ParseArgs(args, specs);
  if (!parsed->error.empty()) {
    *status = UsageError(command, parsed->error);
    return false;
  }
  if (parsed->Has("help")) {
    PrintOut(help);
    *status = kOk;
    return false;
  }
  for (const std::string& name : parsed->positional) {
    if (name.empty()) {
      *status = UsageError(command, "empty file name");
      return false;
    }
  }
  return true;
}

int Help(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintOut(kUsage);
    return kOk;
  }
  if (args.size() > 1) return UsageError("help", "unexpected argument '" + ShowName(args[1]) + "'");
  if (args[0] == "--help" || args[0] == "-h") {
    PrintOut(kHelpHelp);
    return kOk;
  }
  if (args[0] == "info") return Info({"--help"});
  if (args[0] == "check") return Check({"--help"});
  if (args[0] == "convert") return Convert({"--help"});
  return UsageError("help", "unknown command '" + ShowName(args[0]) + "'");
}

int Dispatch(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintErr(kUsage);
    return kUsageOrIo;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") {
    if (!rest.empty()) return Help(rest);
    PrintOut(kUsage);
    return kOk;
  }
  if (command == "help") return Help(rest);
  if (command == "--version") {
    if (!rest.empty()) {
      PrintErr("vesk: unexpected argument '" + ShowName(rest[0]) + "' after --version\n");
      return kUsageOrIo;
    }
    PrintOut(std::string("vesk ") + VESK_VERSION_STRING + "\n");
    return kOk;
  }
  if (command == "info") return Info(rest);
  if (command == "check") return Check(rest);
  if (command == "convert") return Convert(rest);
  PrintErr("vesk: unknown command '" + ShowName(command) + "'\n\n" + kUsage);
  return kUsageOrIo;
}

}  // namespace

int UsageError(const std::string& command, const std::string& message) {
  PrintErr("vesk " + command + ": " + message + "\nRun 'vesk " + command + " --help' for usage.\n");
  return kUsageOrIo;
}

int RunTool(const std::vector<std::string>& args) {
  const int status = Dispatch(args);
  if (!FlushOut()) {
    PrintErr("vesk: cannot write standard output: " + StdoutFailure() + "\n");
    return kUsageOrIo;
  }
  return status;
}

int Check(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  int status = kOk;
  if (!ParseCommand("check", kCheckHelp, {}, args, &parsed, &status)) return status;
  std::vector<std::string> files = parsed.positional;
  if (files.empty()) files.push_back("-");
  DriveOptions options;
  options.check_only = true;
  Driver driver(options, nullptr);
  for (const std::string& path : files) {
    InputFile input;
    if (!input.Open(path)) {
      PrintErr("vesk check: cannot read '" + input.name() + "': " + input.error() + "\n");
      status = kUsageOrIo;
      continue;
    }
    if (driver.Run(input)) continue;
    if (driver.fault().found) {
      PrintOut(DescribeFault(input.name(), driver.fault()) + "\n");
      if (status == kOk) status = kFaultFound;
    } else {
      PrintErr("vesk check: " + driver.error() + "\n");
      status = kUsageOrIo;
    }
  }
  return status;
}

int Convert(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  int status = kOk;
  if (!ParseCommand("convert", kConvertHelp,
                    {{"from", 'f', true, SameEncoding},
                     {"to", 't', true, SameEncoding},
                     {"output", 'o', true},
                     {"list", 'l', false},
                     {"lenient", 0, false},
                     {"replace", 0, false},
                     {"drop", 'c', false},
                     {"bom", 0, false},
                     {"strip-bom", 0, false}},
                    args, &parsed, &status)) {
    return status;
  }
  if (parsed.Has("list")) {
    PrintOut(EncodingList());
    return kOk;
  }
  DriveOptions options;
  if (!parsed.values.count("from") || !parsed.values.count("to")) {
    return UsageError("convert", "both --from and --to are needed");
  }
  for (const char* key : {"from", "to"}) {
    const std::string& name = parsed.values.at(key);
    if (!ParseEncoding(name, key[0] == 'f' ? &options.from : &options.to)) {
      return UsageError("convert", "unknown encoding '" + ShowName(name) + "'");
    }
  }
  if (parsed.Has("lenient") + parsed.Has("replace") + parsed.Has("drop") > 1) {
    return UsageError("convert", "--lenient, --replace and -c exclude each other");
  }
  if (parsed.Has("bom") && parsed.Has("strip-bom")) {
    return UsageError("convert", "--bom and --strip-bom exclude each other");
  }
  const std::string output_path = parsed.values.count("output") ? parsed.values.at("output") : "-";
  if (output_path.empty()) return UsageError("convert", "empty output file name");
  options.mode = parsed.Has("replace")   ? Mode::kReplace
                 : parsed.Has("lenient") ? Mode::kLenient
                 : parsed.Has("drop")    ? Mode::kDrop
                                         : Mode::kStrict;
  options.write_bom = parsed.Has("bom");
  options.strip_bom = parsed.Has("strip-bom") || options.write_bom;
  if (options.from == Encoding::kLocale || options.to == Encoding::kLocale) {
    std::setlocale(LC_ALL, "");
  }
  std::vector<std::string> inputs = parsed.positional;
  if (inputs.empty()) inputs.push_back("-");

  // The output is settled before any input is read, so a wrong target costs no work.
  OutputSink sink;
  if (!sink.Open(output_path)) {
    PrintErr("vesk convert: " + sink.error() + "\n");
    return kUsageOrIo;
  }
  Driver driver(options, &sink);
  std::vector<std::string> counts;
  bool ok = driver.Begin();
  for (size_t i = 0; ok && i < inputs.size(); ++i) {
    InputFile input;
    if (!input.Open(inputs[i])) {
      PrintErr("vesk convert: cannot read '" + input.name() + "': " + input.error() + "\n");
      return kUsageOrIo;
    }
    ok = driver.Run(input, StderrIsTerminal() && input.size() > (std::int64_t{8} << 20));
    if (!ok && driver.fault().found) {
      PrintErr(DescribeFault(input.name(), driver.fault()) + "\n");
      return kFaultFound;
    }
    const std::uint64_t n = driver.replacements();
    if (ok && options.mode == Mode::kReplace && n != 0) {
      counts.push_back("vesk convert: " + input.name() + ": " + std::to_string(n) +
                       (n == 1 ? " replacement\n" : " replacements\n"));
    }
  }
  if (!ok) {
    PrintErr(driver.fault().found ? DescribeFault("<output>", driver.fault()) + "\n"
                                  : "vesk convert: " + driver.error() + "\n");
    return driver.fault().found ? kFaultFound : kUsageOrIo;
  }
  if (!sink.Commit()) {
    PrintErr("vesk convert: " + sink.error() + "\n");
    return kUsageOrIo;
  }
  for (const std::string& line : counts) PrintErr(line);
  return kOk;
}

}  // namespace vesk_tool
