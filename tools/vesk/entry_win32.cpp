// The tool's entry on Windows: the arguments arrive as UTF-16 and go on as UTF-8, so any file
// name works whatever the code page.
#include <cwchar>
#include <string>
#include <vector>

#include "commands.h"
#include "text_win32.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(vesk_tool::Narrow(argv[i], std::wcslen(argv[i])));
  return vesk_tool::RunTool(args);
}
