#include "files.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

namespace vesk_tool {

InputFile::~InputFile() {
  if (owned_ && file_ != nullptr) std::fclose(file_);
}

bool InputFile::Open(const std::string& path) {
  if (path.empty() || path == "-") {
    name_ = "<stdin>";
    file_ = stdin;
    SetBinaryMode(stdin);
    return true;
  }
  name_ = path;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error_ = SystemErrorText(EISDIR);
      return false;
    }
    if (S_ISREG(info.st_mode)) size_ = static_cast<std::int64_t>(info.st_size);
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    error_ = SystemErrorText(errno);
    return false;
  }
  owned_ = true;
  return true;
}

size_t InputFile::Read(unsigned char* buffer, size_t capacity) {
  if (file_ == nullptr) return 0;
  const size_t n = std::fread(buffer, 1, capacity, file_);
  if (n < capacity && std::ferror(file_)) {
    error_ = SystemErrorText(errno != 0 ? errno : EIO);
  }
  return n;
}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path) {
  if (path.empty() || path == "-") {
    file_ = stdout;
    SetBinaryMode(stdout);
    return true;
  }
  path_ = path;
  int error_number = 0;
  file_ = CreateTempBeside(path, &temp_path_, &error_number);
  if (file_ == nullptr) {
    error_ = SystemErrorText(error_number);
    return false;
  }
  return true;
}

bool OutputFile::Write(const void* data, size_t size) {
  if (size == 0) return true;
  if (file_ == nullptr || std::fwrite(data, 1, size, file_) != size) {
    error_ = SystemErrorText(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

bool OutputFile::Commit() {
  if (file_ == nullptr) return false;
  if (temp_path_.empty()) {
    if (std::fflush(file_) != 0) {
      error_ = SystemErrorText(errno);
      return false;
    }
    file_ = nullptr;
    return true;
  }
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  int error_number = 0;
  if (!closed) {
    error_ = SystemErrorText(errno);
  } else if (!RenameOver(temp_path_, path_, &error_number)) {
    error_ = SystemErrorText(error_number);
  } else {
    temp_path_.clear();
    return true;
  }
  std::remove(temp_path_.c_str());
  temp_path_.clear();
  return false;
}

void OutputFile::Abandon() {
  if (file_ != nullptr && !temp_path_.empty()) std::fclose(file_);
  file_ = nullptr;
  if (!temp_path_.empty()) {
    std::remove(temp_path_.c_str());
    temp_path_.clear();
  }
}

}  // namespace vesk_tool
