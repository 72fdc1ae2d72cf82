#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace vesk_test {

std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string folder(path, static_cast<size_t>(n));
  return folder.substr(0, folder.rfind('/') + 1);
}

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "vesk_" + std::to_string(static_cast<unsigned long>(::getpid())) +
         "_" + name;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const std::string& locale) {
  const std::string in_path = TempPath("proc_in"), out_path = TempPath("proc_out"),
                    err_path = TempPath("proc_err");
  WriteFileBytes(in_path, input);
  const std::string exe = ExecutableFolder() + program;
  std::vector<char*> argv;
#if defined(VESK_TEST_EMULATOR)
  // A cross build's programs start through the emulator that runs this test.
  const std::string launcher = VESK_TEST_EMULATOR;
  argv.push_back(const_cast<char*>(launcher.c_str()));
#else
  const std::string& launcher = exe;
#endif
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ProcessResult result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!locale.empty()) ::setenv("LC_ALL", locale.c_str(), 1);
    ::execv(launcher.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  }
  result.out = ReadFileBytes(out_path, nullptr);
  result.err = ReadFileBytes(err_path, nullptr);
  return result;
}

}  // namespace vesk_test
