// vesk info: what the module is and what its fast paths run on this machine.
#include <cstdlib>
#include <string>

#include <vesk/config.h>

#include "commands.h"
#include "cpu/cpu.h"
#include "files.h"
#include "help.h"
#include "names.h"

namespace vesk_tool {
namespace {

// The code each vectorised unit runs on this CPU, by the module's own dispatch layer (built into
// the tool as well), and what VESK_FORCE_LEVEL asked for.
std::string CpuFastPaths() {
  using namespace vesk::cpu;
  return std::string("unicode ") + CodeName(Unit::kUnicode, Chosen(Unit::kUnicode)) + ", rc6 " +
         CodeName(Unit::kRc6, Chosen(Unit::kRc6)) + ", text " +
         CodeName(Unit::kText, Chosen(Unit::kText));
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

}  // namespace

int Info(const std::vector<std::string>& args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    PrintOut(kInfoHelp);
    return kOk;
  }
  if (!args.empty()) return UsageError("info", "unexpected argument '" + ShowName(args[0]) + "'");
  PrintOut(std::string("module:     ") + VESK_TOOL_MODULE_FILE + "\n");
  PrintOut("version:    " + std::to_string(VESK_VERSION_MAJOR) + "." +
           std::to_string(VESK_VERSION_MINOR) + "\n");
  PrintOut(std::string("target:     ") + VESK_TOOL_TARGET + "\n");
  PrintOut(std::string("units:      ") + VESK_TOOL_SUBSYSTEMS + "\n");
  PrintOut("level:      " + CpuLevel() + "\n");
  PrintOut("fast paths: " + CpuFastPaths() + "\n");
  return kOk;
}

}  // namespace vesk_tool
