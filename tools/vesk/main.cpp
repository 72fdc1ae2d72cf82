// vesk: the library's converters and facts from the shell.
//
//   vesk info        module file name, version, target and the units built into the module
//   vesk --version   the version
//   vesk --help      this overview
#include <cstdio>
#include <cstring>

#include <vesk/config.h>

namespace {

int PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: vesk <command> [options]\n"
      "\n"
      "commands:\n"
      "  info       show the module file name, version, target and the units it contains\n"
      "\n"
      "options:\n"
      "  --help     show this help\n"
      "  --version  show the version\n",
      out);
  return out == stdout ? 0 : 2;
}

int Info() {
  std::printf("module:   %s\n", VESK_TOOL_MODULE_FILE);
  std::printf("version:  %d.%d\n", VESK_VERSION_MAJOR, VESK_VERSION_MINOR);
  std::printf("target:   %s\n", VESK_TOOL_TARGET);
  std::printf("units:    %s\n", VESK_TOOL_SUBSYSTEMS[0] ? VESK_TOOL_SUBSYSTEMS : "(none)");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return PrintUsage(stderr);
  const char* command = argv[1];
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
    return PrintUsage(stdout);
  }
  if (std::strcmp(command, "--version") == 0) {
    std::printf("vesk %s\n", VESK_VERSION_STRING);
    return 0;
  }
  if (std::strcmp(command, "info") == 0) {
    if (argc > 2 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
      std::puts("usage: vesk info\n\nShows the module file name, version, target and units.");
      return 0;
    }
    return Info();
  }
  std::fprintf(stderr, "vesk: unknown command '%s'\n", command);
  return PrintUsage(stderr);
}
