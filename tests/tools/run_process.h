// Runs a program beside the test executable with given arguments and standard input, and
// collects its exit code, standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace vesk_test {

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// `program` is a file name in the test executable's folder (".exe" is added on Windows).
// `locale`, when not empty, is the locale the program's environment selects (LC_ALL) on POSIX
// systems; Windows programs start in the user's code page.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const std::string& locale = "");

// A path in the test temporary folder that no other test process uses at the same time.
std::string TempPath(const std::string& name);

// The folder of the running test executable, with a trailing separator.
std::string ExecutableFolder();

std::string ReadFileBytes(const std::string& path, bool* exists);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace vesk_test
