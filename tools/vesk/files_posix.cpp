// POSIX pieces of the tool's file handling.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files.h"

namespace vesk_tool {

void SetBinaryMode(std::FILE*) {}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

std::string SystemErrorText(int error_number) { return ::strerror(error_number); }

std::FILE* CreateTempBeside(const std::string& path, std::string* temp_path, int* error_number) {
  std::string pattern = path + ".vesk-XXXXXX";
  const int fd = ::mkstemp(&pattern[0]);
  if (fd < 0) {
    *error_number = errno;
    return nullptr;
  }
  // The final file gets the permissions a plain create would give it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    *error_number = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    return nullptr;
  }
  *temp_path = pattern;
  return file;
}

bool RenameOver(const std::string& from, const std::string& to, int* error_number) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    *error_number = errno;
    return false;
  }
  return true;
}

}  // namespace vesk_tool
