#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "text_win32.h"
#include "tools/run_process.h"

namespace vesk_test {
namespace {

// Quotes one argument for the command line as the Microsoft runtime parses it.
std::string Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"')
      quoted.append(backslashes * 2 + 1, '\\');
    else
      quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

using vesk_tool::Widen;

HANDLE OpenInheritable(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return ::CreateFileW(Widen(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string ExecutableFolder() {
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string TempPath(const std::string& name) {
  return RemovedAtExit(::testing::TempDir() + "vesk_" +
                       std::to_string(static_cast<unsigned long>(::GetCurrentProcessId())) + "_" +
                       name);
}

bool CanRunUnprivileged(std::string*) { return true; }

std::string ReadFileBytes(const std::string& path, bool* exists) {
  std::FILE* file = ::_wfopen(Widen(path).c_str(), L"rb");
  if (exists != nullptr) *exists = file != nullptr;
  std::string bytes;
  if (file == nullptr) return bytes;
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
  std::fclose(file);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = ::_wfopen(Widen(path).c_str(), L"wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool RemoveFile(const std::string& path) { return ::DeleteFileW(Widen(path).c_str()) != 0; }

bool MakeHardLink(const std::string& existing, const std::string& link) {
  return ::CreateHardLinkW(Widen(link).c_str(), Widen(existing).c_str(), nullptr) != 0;
}

std::string EndlessInput() { return "NUL"; }

// Windows test processes are unprivileged already and have no signals; the locale is the
// user's code page.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const RunOptions& options) {
  const std::string in_path = options.input_path.empty() ? TempPath("proc_in") : options.input_path;
  const std::string out_path = TempPath("proc_out"), err_path = TempPath("proc_err");
  if (options.input_path.empty()) WriteFileBytes(in_path, input);
  const std::string exe = ExecutableFolder() + program + ".exe";
  std::string command = Quote(exe);
  for (const std::string& a : args) command += " " + Quote(a);

  ProcessResult result;
  HANDLE in = OpenInheritable(in_path, false), out = OpenInheritable(out_path, true),
         err = OpenInheritable(err_path, true);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::wstring line = Widen(command);
  line.push_back(0);
  if (::CreateProcessW(Widen(exe).c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &si, &pi)) {
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    result.exit_code = static_cast<int>(code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  result.out = ReadFileBytes(out_path, nullptr);
  result.err = ReadFileBytes(err_path, nullptr);
  return result;
}

}  // namespace vesk_test
