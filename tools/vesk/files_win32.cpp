// Windows pieces of the tool's file handling.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files.h"

namespace vesk_tool {

void SetBinaryMode(std::FILE* stream) { ::_setmode(::_fileno(stream), _O_BINARY); }

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

std::string SystemErrorText(int error_number) { return std::strerror(error_number); }

std::FILE* CreateTempBeside(const std::string& path, std::string* temp_path, int* error_number) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".vesk-%lu-%u",
                  static_cast<unsigned long>(::GetCurrentProcessId()), attempt);
    const std::string candidate = path + suffix;
    // _O_EXCL: fail when the name exists, so two runs never share a temporary file.
    const int fd = ::_open(candidate.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                           _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    std::FILE* file = ::_fdopen(fd, "wb");
    if (file == nullptr) {
      *error_number = errno;
      ::_close(fd);
      std::remove(candidate.c_str());
      return nullptr;
    }
    *temp_path = candidate;
    return file;
  }
  *error_number = errno;
  return nullptr;
}

bool RenameOver(const std::string& from, const std::string& to, int* error_number) {
  if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    *error_number = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
  }
  return true;
}

}  // namespace vesk_tool
