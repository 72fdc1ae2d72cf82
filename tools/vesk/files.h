// The vesk tool's files and standard streams. File names are UTF-8 on every platform; messages
// show them through ShowName. Each platform supplies these in files_<platform>.cpp and
// sink_<platform>.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk_tool {

// An input read in chunks: a named file, or standard input for "-".
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // False with error() set when the file cannot be opened or is a folder.
  bool Open(const std::string& path);
  // Reads up to `capacity` bytes; 0 at the end or on an error (then failed() is true).
  size_t Read(unsigned char* buffer, size_t capacity);
  // A regular file only: up to `capacity` bytes from `offset`, fewer only at the end; 0 at the
  // end or on an error. Leaves failed() as it is.
  size_t ReadAt(std::uint64_t offset, unsigned char* buffer, size_t capacity);

  const std::string& name() const { return name_; }  // as messages show it
  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }
  std::int64_t size() const { return size_; }  // bytes of a regular file, otherwise -1

 private:
  std::intptr_t handle_ = -1;
  bool owned_ = false;
  std::string name_;
  std::string error_;
  std::int64_t size_ = -1;
};

// Where converted text goes. Open() decides how the target is written, before any input is
// read:
//   "-"                         standard output, written as the text comes
//   not a regular file          (a device, FIFO, terminal, socket, /dev/stdout, /dev/fd/N, NUL)
//                               written directly as the text comes
//   a folder                    refused
//   a file the caller may not write: refused with the system's message
//   a regular file or a missing one: written to a temporary file beside it, synced, given the
//                               old file's mode (and owner and group), and renamed over it by
//                               Commit(); a symbolic link is followed and stays a link
//   a file with more hard links, or whose owner the caller cannot give back, or in a folder
//   where no temporary file can be made: the text goes to a temporary file (beside it, or in
//                               the temporary folder), and Commit() copies it into the file
// Until Commit() an existing file keeps its old content; SIGINT, SIGTERM and SIGHUP remove
// the temporary file and end the process with 128 + the signal number.
class OutputSink {
 public:
  OutputSink() = default;
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;
  ~OutputSink();  // abandons what was not committed

  bool Open(const std::string& path);
  bool Write(const void* data, size_t size);
  bool Commit();
  void Abandon();

  // The message of the last failure, naming the target: "cannot write 'F': reason".
  const std::string& error() const { return error_; }

 private:
  enum class Kind { kDirect, kReplace, kCopyBack };
  static std::intptr_t StandardOutput();
  bool OpenFile(const std::string& path);  // the platform's file rules
  bool Flush();
  bool RawWrite(const unsigned char* data, size_t size);
  bool Fail(const std::string& what, int error_number);
  bool FinishDirect();
  bool FinishReplace();
  bool FinishCopyBack();
  // After a failed copy into the file: the temporary file is closed and kept, and the message
  // says where the converted text is.
  bool KeepTemporary(const std::string& reason);
  void CloseTemporary();  // the platform's part: closes it without removing it

  Kind kind_ = Kind::kDirect;
  std::intptr_t handle_ = -1;  // the direct target or the temporary file
  bool owned_ = false;
  bool open_ = false;
  std::string path_;       // the file that receives the text
  std::string shown_;      // its name as messages show it: 'NAME', or standard output
  std::string temp_path_;  // the temporary file, when there is one
  // POSIX: the device and number of the file that receives the text by copy, which must still
  // be the file there when it is opened again to be written.
  std::uint64_t file_device_ = 0;
  std::uint64_t file_number_ = 0;
  std::vector<unsigned char> buffer_;
  std::string error_;
};

// Text to standard output (reports, help, lists). Every write is checked; StdoutFailure()
// gives the reason of the first failed one, or an empty string.
void PrintOut(const std::string& text);
bool FlushOut();
const std::string& StdoutFailure();
// Text to standard error (unchecked: there is nowhere left to report to).
void PrintErr(const std::string& text);
bool StderrIsTerminal();

// The system's message for an error number of the platform's file calls.
std::string SystemMessage(int error_number);

}  // namespace vesk_tool
