// Windows inputs and standard streams of the vesk tool, through the wide API.
#include <cstdio>

#include "files.h"
#include "names.h"
#include "text_win32.h"

namespace vesk_tool {
namespace {

std::string g_stdout_failure;  // NOLINT: the process's one standard output

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

// Text for a stream: UTF-8, except on a console whose code page is another one.
std::string ForStream(DWORD which, const std::string& text) {
  if (!IsConsole(which)) return text;
  const UINT code_page = ::GetConsoleOutputCP();
  if (code_page == CP_UTF8) return text;
  const std::wstring wide = Widen(text);
  return Narrow(wide.data(), wide.size(), code_page);
}

}  // namespace

std::string SystemMessage(int error_number) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error_number), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
      nullptr);
  std::string text = n != 0 ? Narrow(buffer, n) : "error " + std::to_string(error_number);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

InputFile::~InputFile() {
  if (owned_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool InputFile::Open(const std::string& path) {
  if (path == "-") {
    name_ = "<stdin>";
    handle_ = reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_INPUT_HANDLE));
    return true;
  }
  name_ = ShowName(path);
  const std::wstring wide = Widen(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error_ = SystemMessage(ERROR_ACCESS_DENIED);
    return false;
  }
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = SystemMessage(static_cast<int>(::GetLastError()));
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  owned_ = true;
  LARGE_INTEGER size;
  if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileSizeEx(h, &size)) size_ = size.QuadPart;
  return true;
}

size_t InputFile::Read(unsigned char* buffer, size_t capacity) {
  size_t got = 0;
  while (got < capacity) {
    const DWORD want = static_cast<DWORD>(capacity - got < (1u << 30) ? capacity - got : 1u << 30);
    DWORD n = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer + got, want, &n, nullptr)) {
      const DWORD e = ::GetLastError();
      if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) break;  // the writer closed its end
      error_ = SystemMessage(static_cast<int>(e));
      return 0;
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

size_t InputFile::ReadAt(std::uint64_t offset, unsigned char* buffer, size_t capacity) {
  size_t got = 0;
  while (got < capacity) {
    const DWORD want = static_cast<DWORD>(capacity - got < (1u << 30) ? capacity - got : 1u << 30);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + got);
    at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
    DWORD n = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer + got, want, &n, &at) || n == 0) {
      break;
    }
    got += n;
  }
  return got;
}

void PrintOut(const std::string& text) {
  if (!g_stdout_failure.empty()) return;
  const std::string bytes = ForStream(STD_OUTPUT_HANDLE, text);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    g_stdout_failure = SystemMessage(static_cast<int>(::GetLastError()));
  }
}

bool FlushOut() {
  if (g_stdout_failure.empty() && std::fflush(stdout) != 0) {
    g_stdout_failure = SystemMessage(static_cast<int>(::GetLastError()));
  }
  return g_stdout_failure.empty();
}

const std::string& StdoutFailure() { return g_stdout_failure; }

void PrintErr(const std::string& text) {
  const std::string bytes = ForStream(STD_ERROR_HANDLE, text);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

}  // namespace vesk_tool
