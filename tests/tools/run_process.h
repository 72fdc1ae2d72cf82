// Runs a program beside the test executable with given arguments and standard input, and
// collects its exit code, standard output and standard error.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace vesk_test {

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

struct RunOptions {
  // When not empty, the locale the program's environment selects (LC_ALL) on POSIX systems;
  // Windows programs start in the user's code page.
  std::string locale;
  // POSIX: the program runs as the user nobody when the test runs as root (see CanRunUnprivileged).
  bool unprivileged = false;
  // POSIX: this signal is sent once a file whose name holds ".vesk-" appears in signal_folder.
  int signal = 0;
  std::string signal_folder;
  // When not empty, the program's standard input is this file instead of `input`.
  std::string input_path;
  // POSIX: when not empty, the program's standard output goes to this file (ProcessResult::out
  // stays empty).
  std::string output_path;
};

// `program` is a file name in the test executable's folder (".exe" is added on Windows).
// Arguments and file names are UTF-8 on every platform.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const RunOptions& options);
inline ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input, const std::string& locale = "") {
  RunOptions options;
  options.locale = locale;
  return RunProgram(program, args, input, options);
}

// False, with the reason, when RunOptions::unprivileged cannot give an unprivileged process:
// the test runs as root and there is no user nobody. A test that is not root is unprivileged
// already.
bool CanRunUnprivileged(std::string* reason);

// A path in the test temporary folder that no other test process uses at the same time. What
// is there at the end of the test process (a file or a folder) is removed then.
std::string TempPath(const std::string& name);

// Records a path that TempPath gives out, for the removal at the end of the process.
inline const std::string& RemovedAtExit(const std::string& path) {
  static std::set<std::string>* paths = [] {
    static std::set<std::string> set;
    std::atexit([] {
      for (const std::string& p : set) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::u8path(p), ignored);
      }
    });
    return &set;
  }();
  return *paths->insert(path).first;
}

// The folder of the running test executable, with a trailing separator.
std::string ExecutableFolder();

// Reports are text: Windows writes its line ends as CR LF; this gives LF.
inline std::string Text(std::string out) {
  for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at)) {
    out.erase(at, 1);
  }
  return out;
}

// A plain path as the tool's messages show it: backslashes doubled (Windows paths have them).
inline std::string Shown(std::string path) {
  for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 2)) {
    path.insert(at, 1, '\\');
  }
  return path;
}

// Whole files by UTF-8 name.
std::string ReadFileBytes(const std::string& path, bool* exists);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool RemoveFile(const std::string& path);
bool MakeHardLink(const std::string& existing, const std::string& link);
// An input that never ends where the platform has one (/dev/zero); NUL on Windows.
std::string EndlessInput();

}  // namespace vesk_test
