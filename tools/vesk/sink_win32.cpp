// Windows file rules of OutputSink, through the wide API.
#include <string>

#include "files.h"
#include "names.h"
#include "text_win32.h"

namespace vesk_tool {
namespace {

// The temporary file a console break removes: the handle is closed first, so the file can go.
wchar_t g_temp_path[32768] = {};
HANDLE volatile g_temp_handle = nullptr;
// Set while the text goes into the target: a break then would lose it or leave the file half
// written, so it is let pass.
volatile LONG g_committing = 0;

class Committing {
 public:
  Committing() { ::InterlockedExchange(&g_committing, 1); }
  Committing(const Committing&) = delete;
  Committing& operator=(const Committing&) = delete;
  ~Committing() { ::InterlockedExchange(&g_committing, 0); }
};

BOOL WINAPI OnBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  if (g_committing != 0) return TRUE;
  const HANDLE h = g_temp_handle;
  if (h != nullptr) {
    ::CloseHandle(h);
    ::DeleteFileW(g_temp_path);
  }
  ::ExitProcess(event == CTRL_C_EVENT ? 128 + 2 : 128 + 15);
  return TRUE;
}

int LastError() { return static_cast<int>(::GetLastError()); }

// Creates a new file `base` + ".vesk-PID-N" that no one else can have opened.
HANDLE CreateTemp(const std::wstring& base, std::wstring* temp_path) {
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring candidate = base + L".vesk-" + std::to_wstring(::GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(attempt);
    const HANDLE h = ::CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      *temp_path = candidate;
      return h;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

void ArmBreak(HANDLE h, const std::wstring& temp_path) {
  if (temp_path.size() >= sizeof g_temp_path / sizeof g_temp_path[0]) return;
  temp_path.copy(g_temp_path, temp_path.size());
  g_temp_path[temp_path.size()] = 0;
  g_temp_handle = h;
  ::SetConsoleCtrlHandler(OnBreak, TRUE);
}

bool WriteAll(HANDLE h, const unsigned char* data, size_t size) {
  while (size > 0) {
    const DWORD want = static_cast<DWORD>(size < (1u << 30) ? size : 1u << 30);
    DWORD n = 0;
    if (!::WriteFile(h, data, want, &n, nullptr)) return false;
    if (n == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

std::intptr_t OutputSink::StandardOutput() {
  return reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE));
}

bool OutputSink::OpenFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail("cannot write", ERROR_ACCESS_DENIED);
  }
  // A folder is refused as Windows refuses it (access denied). Opening for writing tells devices
  // (NUL, CON) from files, and refuses what the caller may not write, before any input is read.
  HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool exists = h != INVALID_HANDLE_VALUE;
  const DWORD open_error = exists ? 0 : ::GetLastError();
  if (!exists && open_error != ERROR_FILE_NOT_FOUND && open_error != ERROR_PATH_NOT_FOUND) {
    return Fail("cannot write", static_cast<int>(open_error));
  }
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::CloseHandle(h);
    return Fail("cannot write", ERROR_ACCESS_DENIED);
  }
  if (exists && ::GetFileType(h) != FILE_TYPE_DISK) {
    handle_ = reinterpret_cast<std::intptr_t>(h);
    owned_ = open_ = true;
    return true;
  }
  kind_ = Kind::kReplace;
  if (exists) {
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 1) kind_ = Kind::kCopyBack;
    ::CloseHandle(h);
  }
  std::wstring temp;
  h = CreateTemp(wide, &temp);
  if (h == INVALID_HANDLE_VALUE && !exists) return Fail("cannot create", LastError());
  if (h == INVALID_HANDLE_VALUE) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    h = CreateTemp(std::wstring(folder, n) + L"vesk", &temp);
    if (h == INVALID_HANDLE_VALUE) return Fail("cannot make a temporary file for", LastError());
    kind_ = Kind::kCopyBack;
  }
  temp_path_ = Narrow(temp.data(), temp.size());
  ArmBreak(h, temp);
  handle_ = reinterpret_cast<std::intptr_t>(h);
  owned_ = open_ = true;
  return true;
}

bool OutputSink::RawWrite(const unsigned char* data, size_t size) {
  if (WriteAll(reinterpret_cast<HANDLE>(handle_), data, size)) return true;
  return Fail("cannot write", LastError());
}

bool OutputSink::FinishDirect() {
  const bool owned = owned_;
  open_ = owned_ = false;
  if (owned && !::CloseHandle(reinterpret_cast<HANDLE>(handle_))) {
    return Fail("cannot write", LastError());
  }
  return true;
}

bool OutputSink::FinishReplace() {
  const Committing committing;
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  if (!::FlushFileBuffers(h)) {
    const int e = LastError();
    Abandon();
    return Fail("cannot write", e);
  }
  g_temp_handle = nullptr;
  ::CloseHandle(h);
  owned_ = false;
  const std::wstring temp = Widen(temp_path_), target = Widen(path_);
  // ReplaceFileW keeps the old file's attributes and security; a new file is only moved.
  const bool replaced =
      ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES
          ? ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, 0, nullptr, nullptr) != 0
          : ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  if (!replaced) {
    const int e = LastError();
    Abandon();
    return Fail("cannot replace", e);
  }
  temp_path_.clear();
  open_ = false;
  return true;
}

bool OutputSink::FinishCopyBack() {
  const Committing committing;
  const HANDLE temp = reinterpret_cast<HANDLE>(handle_);
  const HANDLE h = ::CreateFileW(Widen(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return KeepTemporary(SystemMessage(LastError()));
  LARGE_INTEGER zero{};
  bool ok = ::SetFilePointerEx(temp, zero, nullptr, FILE_BEGIN) != 0;
  unsigned char block[1 << 16];
  for (DWORD n = 0; ok && ::ReadFile(temp, block, sizeof block, &n, nullptr) && n != 0;) {
    ok = WriteAll(h, block, n);
  }
  ok = ok && ::SetEndOfFile(h) && ::FlushFileBuffers(h);
  const int e = LastError();
  ::CloseHandle(h);
  // On a failure the converted text stays in the temporary file: the target may be cut.
  if (!ok) return KeepTemporary(SystemMessage(e));
  Abandon();
  return true;
}

void OutputSink::CloseTemporary() {
  g_temp_handle = nullptr;
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void OutputSink::Abandon() {
  g_temp_handle = nullptr;
  if (owned_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  owned_ = open_ = false;
  buffer_.clear();
  if (!temp_path_.empty()) {
    ::DeleteFileW(Widen(temp_path_).c_str());
    temp_path_.clear();
  }
}

}  // namespace vesk_tool
