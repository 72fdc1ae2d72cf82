#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// A copy of `program` and of the build's modules in a fresh folder that everybody may read,
// made once per process: a child that drops to nobody may not reach the build tree (a clone in
// root's home, mode 0700, say). Removed when the process ends.
std::string g_copy_folder;
std::vector<std::string> g_copied;

void RemoveCopies() {
  for (const std::string& path : g_copied) ::unlink(path.c_str());
  if (!g_copy_folder.empty()) ::rmdir(g_copy_folder.c_str());
}

bool CopyFile(const std::string& from, const std::string& to, mode_t mode) {
  bool exists = false;
  const std::string bytes = ReadFileBytes(from, &exists);
  if (!exists) return false;
  WriteFileBytes(to, bytes);
  g_copied.push_back(to);
  // The copy must be whole: a short write would start a program cut off somewhere.
  return ReadFileBytes(to, nullptr).size() == bytes.size() && ::chmod(to.c_str(), mode) == 0;
}

// The folder holding the copy of `program`, and the modules the copy loads; empty on failure.
std::string ReachableCopy(const std::string& folder, const std::string& program) {
  if (g_copy_folder.empty()) {
    char name[] = "/tmp/vesk_tool_XXXXXX";
    if (::mkdtemp(name) == nullptr || ::chmod(name, 0755) != 0) return "";
    g_copy_folder = name;
    std::atexit(RemoveCopies);
    if (DIR* dir = ::opendir((folder + "../lib").c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0) {
          CopyFile(folder + "../lib/" + file, g_copy_folder + "/" + file, 0644);
        }
      }
      ::closedir(dir);
    }
  }
  const std::string copy = g_copy_folder + "/" + program;
  if (::access(copy.c_str(), X_OK) != 0 && !CopyFile(folder + program, copy, 0755)) return "";
  return g_copy_folder;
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
  const passwd* nobody = options.unprivileged && ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  // Dropped to nobody, the child runs a copy that nobody can reach, with the copied modules.
  const std::string copy_folder =
      nobody != nullptr ? ReachableCopy(ExecutableFolder(), program) : "";
  const std::string exe = (copy_folder.empty() ? ExecutableFolder() : copy_folder + "/") + program;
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
    if (!options.locale.empty()) ::setenv("LC_ALL", options.locale.c_str(), 1);
    if (!copy_folder.empty()) ::setenv("LD_LIBRARY_PATH", copy_folder.c_str(), 1);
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
