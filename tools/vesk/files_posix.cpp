// POSIX inputs and standard streams of the vesk tool.
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files.h"
#include "names.h"

namespace vesk_tool {
namespace {

std::string g_stdout_failure;  // NOLINT: the process's one standard output

}  // namespace

std::string SystemMessage(int error_number) { return ::strerror(error_number); }

InputFile::~InputFile() {
  if (owned_) ::close(static_cast<int>(handle_));
}

bool InputFile::Open(const std::string& path) {
  if (path == "-") {
    name_ = "<stdin>";
    handle_ = 0;
    return true;
  }
  name_ = ShowName(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = SystemMessage(errno);
    return false;
  }
  handle_ = fd;
  owned_ = true;
  struct stat info;
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error_ = SystemMessage(EISDIR);
      return false;
    }
    if (S_ISREG(info.st_mode)) size_ = static_cast<std::int64_t>(info.st_size);
  }
  return true;
}

size_t InputFile::Read(unsigned char* buffer, size_t capacity) {
  size_t got = 0;
  // Fills the buffer unless the input ends, so a pipe's short reads do not cut chunks small.
  while (got < capacity) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer + got, capacity - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error_ = SystemMessage(errno);
      return 0;
    }
  }
  return got;
}

size_t InputFile::ReadAt(std::uint64_t offset, unsigned char* buffer, size_t capacity) {
  size_t got = 0;
  while (got < capacity) {
    const ssize_t n = ::pread(static_cast<int>(handle_), buffer + got, capacity - got,
                              static_cast<off_t>(offset + got));
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return got;
}

void PrintOut(const std::string& text) {
  if (!g_stdout_failure.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    g_stdout_failure = SystemMessage(errno != 0 ? errno : EIO);
  }
}

bool FlushOut() {
  if (g_stdout_failure.empty() && std::fflush(stdout) != 0) {
    g_stdout_failure = SystemMessage(errno != 0 ? errno : EIO);
  }
  return g_stdout_failure.empty();
}

const std::string& StdoutFailure() { return g_stdout_failure; }

void PrintErr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool StderrIsTerminal() { return ::isatty(2) == 1; }

}  // namespace vesk_tool
