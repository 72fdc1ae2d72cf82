#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace vesk_test {
namespace {

bool HoldsTemporaryFile(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::string(entry->d_name).find(".vesk-") != std::string::npos) found = true;
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string folder(path, static_cast<size_t>(n));
  return folder.substr(0, folder.rfind('/') + 1);
}

std::string TempPath(const std::string& name) {
  return RemovedAtExit(::testing::TempDir() + "vesk_" +
                       std::to_string(static_cast<unsigned long>(::getpid())) + "_" + name);
}

std::string ReadFileBytes(const std::string& path, bool* exists) {
  std::ifstream file(path, std::ios::binary);
  if (exists != nullptr) *exists = static_cast<bool>(file);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool MakeHardLink(const std::string& existing, const std::string& link) {
  return ::link(existing.c_str(), link.c_str()) == 0;
}

std::string EndlessInput() { return "/dev/zero"; }

bool CanRunUnprivileged(std::string* reason) {
  if (::geteuid() != 0 || ::getpwnam("nobody") != nullptr) return true;
  *reason = "the test runs as root and there is no user 'nobody' to drop to";
  return false;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const RunOptions& options) {
  const std::string in_path = options.input_path.empty() ? TempPath("proc_in") : options.input_path;
  const std::string out_path =
      options.output_path.empty() ? TempPath("proc_out") : options.output_path;
  const std::string err_path = TempPath("proc_err");
  if (options.input_path.empty()) WriteFileBytes(in_path, input);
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
  const passwd* nobody = options.unprivileged && ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  ProcessResult result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!options.locale.empty()) ::setenv("LC_ALL", options.locale.c_str(), 1);
    // Root's supplementary groups go too, or the child could write where nobody cannot.
    if (nobody != nullptr && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                              ::setuid(nobody->pw_uid) != 0)) {
      ::_exit(126);
    }
    ::execv(launcher.c_str(), argv.data());
    ::_exit(127);
  }
  if (pid > 0 && options.signal != 0) {
    for (int i = 0; i < 2000 && !HoldsTemporaryFile(options.signal_folder); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, options.signal);
  }
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  }
  if (options.output_path.empty()) result.out = ReadFileBytes(out_path, nullptr);
  result.err = ReadFileBytes(err_path, nullptr);
  return result;
}

}  // namespace vesk_test
