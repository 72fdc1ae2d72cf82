// Files for the vesk tool: inputs read in chunks, and outputs that appear only when complete
// (written to a temporary file beside the target and renamed over it on success).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vesk_tool {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens `path`, or standard input for "-" or an empty path. On failure error() says why.
  bool Open(const std::string& path);
  // Reads up to `capacity` bytes; 0 at the end or on an error (then failed() is true).
  size_t Read(unsigned char* buffer, size_t capacity);

  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }
  // The size in bytes when the input is a regular file, -1 otherwise.
  std::int64_t size() const { return size_; }

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string name_;
  std::string error_;
  std::int64_t size_ = -1;
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons an output that was not committed

  // Opens a temporary file beside `path`, or standard output for "-" or an empty path.
  bool Open(const std::string& path);
  bool Write(const void* data, size_t size);
  // Flushes and renames the temporary file over the target.
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();

  const std::string& error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string temp_path_;
  std::string error_;
};

// Platform pieces.
void SetBinaryMode(std::FILE* stream);
bool IsTerminal(std::FILE* stream);
std::string SystemErrorText(int error_number);
// Creates and opens a new file in the folder of `path` with a unique name; stores its name.
std::FILE* CreateTempBeside(const std::string& path, std::string* temp_path, int* error_number);
// Renames `from` over `to`, replacing an existing file.
bool RenameOver(const std::string& from, const std::string& to, int* error_number);

}  // namespace vesk_tool
