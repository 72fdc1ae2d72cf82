// vesk: the library's converters from the shell.
//
//   vesk info                      module, version, target, units and CPU fast paths
//   vesk check [FILE...]           strict UTF-8 well-formedness check
//   vesk convert --from ENC --to ENC [--lenient|--replace] [--bom|--strip-bom]
//                [INPUT] [-o OUTPUT]
//
// Exit codes: 0 success, 1 the input holds a fault, 2 a usage or I/O error.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vesk/config.h>

#include "cpu/cpu.h"
#include "files.h"
#include "options.h"
#include "transcode.h"

namespace vesk_tool {
namespace {

constexpr int kOk = 0;
constexpr int kFaultFound = 1;
constexpr int kUsageOrIo = 2;

const char kUsage[] =
    "usage: vesk <command> [options]\n"
    "\n"
    "commands:\n"
    "  info      show the module, version, target, units and CPU fast paths\n"
    "  check     check that files are well-formed UTF-8\n"
    "  convert   convert text between UTF-8, UTF-16, UTF-32 and the locale's encoding\n"
    "\n"
    "Run 'vesk <command> --help' for a command's options. 'vesk --version' shows the version.\n";

const char kInfoHelp[] =
    "usage: vesk info\n"
    "\n"
    "Shows the module's file name, the library version, the target, the units built into the\n"
    "module, the level its vectorised code runs (and what VESK_FORCE_LEVEL asked for) and the\n"
    "fast path each vectorised unit takes on this machine.\n";

const char kCheckHelp[] =
    "usage: vesk check [FILE...]\n"
    "\n"
    "Checks that each FILE (standard input when none is given, or for '-') is well-formed\n"
    "UTF-8. Prints nothing for a well-formed file; otherwise prints the first fault as\n"
    "  FILE:LINE:COLUMN: byte offset N: <truncated|ill-formed> sequence <hex bytes>\n"
    "(lines end at a line feed, columns count characters from 1).\n"
    "\n"
    "Exit status: 0 all files well-formed, 1 a file holds a fault, 2 a file cannot be read.\n";

const char kConvertHelp[] =
    "usage: vesk convert --from ENC --to ENC [options] [INPUT] [-o OUTPUT]\n"
    "\n"
    "Converts INPUT (standard input when none is given, or for '-') into OUTPUT (standard\n"
    "output when none is given). ENC is one of utf-8, utf-16le, utf-16be, utf-32le, utf-32be,\n"
    "or locale (the multibyte encoding of the locale the environment selects).\n"
    "\n"
    "options:\n"
    "  --from ENC       encoding of the input\n"
    "  --to ENC         encoding of the output\n"
    "  -o, --output F   write to F; F appears only when the whole conversion succeeds\n"
    "  --lenient        the library's lenient mode: unpaired surrogates are converted as\n"
    "                   characters of their own value (UTF-8 input stays strict)\n"
    "  --replace        replace each ill-formed part of the input (each maximal subpart)\n"
    "                   with U+FFFD and go on; characters the output encoding cannot hold\n"
    "                   become U+FFFD or '?'; the number of replacements goes to stderr\n"
    "  --bom            start the output with a byte-order mark (an input mark is not doubled)\n"
    "  --strip-bom      drop a byte-order mark at the start of the input\n"
    "\n"
    "Strict by default: the first fault stops the conversion, is reported as 'vesk check'\n"
    "reports it, and no output file is left behind. Exit status: 0 success, 1 a fault in the\n"
    "input, 2 a usage or I/O error.\n";

bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
    if (a == "--") break;
  }
  return false;
}

int UsageError(const char* command, const std::string& message) {
  std::fprintf(stderr, "vesk %s: %s\nRun 'vesk %s --help' for usage.\n", command, message.c_str(),
               command);
  return kUsageOrIo;
}

// The code each vectorised unit runs on this CPU, by the module's own dispatch layer (built into
// the tool as well), and what VESK_FORCE_LEVEL asked for.
std::string CpuFastPaths() {
  using namespace vesk::cpu;
  return std::string("unicode ") + CodeName(Unit::kUnicode, Chosen(Unit::kUnicode)) + ", rc6 " +
         CodeName(Unit::kRc6, Chosen(Unit::kRc6));
}

std::string CpuLevel() {
  using namespace vesk::cpu;
  const std::string runs = std::string(LevelName(Chosen(Unit::kUnicode))) + " runs";
  const char* asked = std::getenv("VESK_FORCE_LEVEL");
  switch (Requested()) {
    case Request::kNone:
      return runs + " (the best here; VESK_FORCE_LEVEL not set)";
    case Request::kUnknown:
      return std::string("VESK_FORCE_LEVEL=") + (asked ? asked : "") +
             " asked (not a level name), " + runs;
    case Request::kLevel:
      break;
  }
  std::string line = std::string("VESK_FORCE_LEVEL=") + LevelName(RequestedLevel()) + " asked, ";
  if (Chosen(Unit::kUnicode) != RequestedLevel()) line += "not available here, ";
  return line + runs;
}

int Info(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kInfoHelp, stdout);
    return kOk;
  }
  if (!args.empty()) return UsageError("info", "unexpected argument '" + args[0] + "'");
  std::printf("module:     %s\n", VESK_TOOL_MODULE_FILE);
  std::printf("version:    %d.%d\n", VESK_VERSION_MAJOR, VESK_VERSION_MINOR);
  std::printf("target:     %s\n", VESK_TOOL_TARGET);
  std::printf("units:      %s\n", VESK_TOOL_SUBSYSTEMS);
  std::printf("level:      %s\n", CpuLevel().c_str());
  std::printf("fast paths: %s\n", CpuFastPaths().c_str());
  return kOk;
}

int Check(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kCheckHelp, stdout);
    return kOk;
  }
  const ParsedArgs parsed = ParseArgs(args, {});
  if (!parsed.error.empty()) return UsageError("check", parsed.error);
  std::vector<std::string> files = parsed.positional;
  if (files.empty()) files.push_back("-");
  int status = kOk;
  for (const std::string& path : files) {
    InputFile input;
    if (!input.Open(path)) {
      std::fprintf(stderr, "vesk check: %s: %s\n", input.name().c_str(), input.error().c_str());
      status = kUsageOrIo;
      continue;
    }
    TranscodeOptions options;
    options.from = Encoding::kUtf8;
    options.to = Encoding::kNone;
    const TranscodeResult result = Transcode(input, nullptr, options);
    if (!result.io_error.empty()) {
      std::fprintf(stderr, "vesk check: %s: %s\n", input.name().c_str(), result.io_error.c_str());
      status = kUsageOrIo;
    } else if (result.fault.found) {
      std::printf("%s\n", DescribeFault(input.name(), result.fault).c_str());
      if (status == kOk) status = kFaultFound;
    }
  }
  return status;
}

int Convert(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kConvertHelp, stdout);
    return kOk;
  }
  const ParsedArgs parsed = ParseArgs(args, {{"from", 0, true},
                                             {"to", 0, true},
                                             {"output", 'o', true},
                                             {"lenient", 0, false},
                                             {"replace", 0, false},
                                             {"bom", 0, false},
                                             {"strip-bom", 0, false}});
  if (!parsed.error.empty()) return UsageError("convert", parsed.error);
  TranscodeOptions options;
  if (!parsed.values.count("from") || !parsed.values.count("to")) {
    return UsageError("convert", "both --from and --to are needed");
  }
  if (!ParseEncoding(parsed.values.at("from"), &options.from)) {
    return UsageError("convert", "unknown encoding '" + parsed.values.at("from") + "'");
  }
  if (!ParseEncoding(parsed.values.at("to"), &options.to)) {
    return UsageError("convert", "unknown encoding '" + parsed.values.at("to") + "'");
  }
  if (parsed.Has("lenient") && parsed.Has("replace")) {
    return UsageError("convert", "--lenient and --replace exclude each other");
  }
  if (parsed.Has("bom") && parsed.Has("strip-bom")) {
    return UsageError("convert", "--bom and --strip-bom exclude each other");
  }
  if (parsed.positional.size() > 1) {
    return UsageError("convert", "more than one input: '" + parsed.positional[1] + "'");
  }
  options.mode = parsed.Has("replace")   ? Mode::kReplace
                 : parsed.Has("lenient") ? Mode::kLenient
                                         : Mode::kStrict;
  options.write_bom = parsed.Has("bom");
  options.strip_bom = parsed.Has("strip-bom") || options.write_bom;
  if (options.from == Encoding::kLocale || options.to == Encoding::kLocale) {
    std::setlocale(LC_ALL, "");
  }

  InputFile input;
  const std::string input_path = parsed.positional.empty() ? "-" : parsed.positional[0];
  if (!input.Open(input_path)) {
    std::fprintf(stderr, "vesk convert: %s: %s\n", input.name().c_str(), input.error().c_str());
    return kUsageOrIo;
  }
  const std::string output_path = parsed.values.count("output") ? parsed.values.at("output") : "-";
  OutputFile output;
  if (!output.Open(output_path)) {
    std::fprintf(stderr, "vesk convert: cannot create '%s': %s\n", output_path.c_str(),
                 output.error().c_str());
    return kUsageOrIo;
  }
  options.progress = IsTerminal(stderr) && input.size() > (std::int64_t{8} << 20);
  const TranscodeResult result = Transcode(input, &output, options);
  if (!result.io_error.empty()) {
    output.Abandon();
    std::fprintf(stderr, "vesk convert: %s\n", result.io_error.c_str());
    return kUsageOrIo;
  }
  if (result.fault.found) {
    output.Abandon();
    std::fprintf(stderr, "%s\n", DescribeFault(input.name(), result.fault).c_str());
    return kFaultFound;
  }
  if (!output.Commit()) {
    std::fprintf(stderr, "vesk convert: cannot write '%s': %s\n", output_path.c_str(),
                 output.error().c_str());
    return kUsageOrIo;
  }
  if (options.mode == Mode::kReplace && result.replacements != 0) {
    std::fprintf(stderr, "vesk convert: %s: %llu replacement%s with U+FFFD\n", input.name().c_str(),
                 static_cast<unsigned long long>(result.replacements),
                 result.replacements == 1 ? "" : "s");
  }
  return kOk;
}

}  // namespace
}  // namespace vesk_tool

int main(int argc, char** argv) {
  using namespace vesk_tool;
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kUsageOrIo;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return kOk;
  }
  if (command == "--version") {
    std::printf("vesk %s\n", VESK_VERSION_STRING);
    return kOk;
  }
  if (command == "info") return Info(args);
  if (command == "check") return Check(args);
  if (command == "convert") return Convert(args);
  std::fprintf(stderr, "vesk: unknown command '%s'\n\n%s", command.c_str(), kUsage);
  return kUsageOrIo;
}
