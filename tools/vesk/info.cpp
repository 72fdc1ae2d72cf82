// vesk info: what the module is and what its fast paths run on this machine.
#include <string>

#include <vesk/config.h>

#include "commands.h"
#include "help.h"
#include "io.h"
#include "names.h"

namespace vesk_tool {
namespace {

// The fast path each vectorised unit picks on this CPU, by the same feature tests as the
// module's own dispatch.
std::string CpuFastPaths() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx512_unicode =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2");
  const bool avx2_unicode = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                            __builtin_cpu_supports("bmi2");
  const bool sse_unicode = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3");
  const char* unicode = avx512_unicode ? "avx512"
                        : avx2_unicode ? "avx2"
                        : sse_unicode  ? "sse"
                                       : "portable";
  const char* rc6 = __builtin_cpu_supports("avx512f") ? "avx512"
                    : __builtin_cpu_supports("avx2")  ? "avx2"
                                                      : "scalar";
  return std::string("unicode ") + unicode + ", rc6 " + rc6;
#else
  return "unicode portable, rc6 scalar";
#endif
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
  PrintOut("fast paths: " + CpuFastPaths() + "\n");
  return kOk;
}

}  // namespace vesk_tool
