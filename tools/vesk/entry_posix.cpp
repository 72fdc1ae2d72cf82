// The tool's entry on POSIX systems: arguments are bytes, taken as they are.
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  return vesk_tool::RunTool(std::vector<std::string>(argv + 1, argv + argc));
}
