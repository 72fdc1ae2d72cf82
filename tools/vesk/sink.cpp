// The platform-neutral part of OutputSink: buffering and messages.
#include <cstring>

#include "files.h"
#include "names.h"

namespace vesk_tool {
namespace {

constexpr size_t kBufferSize = size_t{256} << 10;

}  // namespace

OutputSink::~OutputSink() { Abandon(); }

bool OutputSink::Open(const std::string& path) {
  open_ = false;
  path_ = path;
  shown_ = path == "-" ? "standard output" : "'" + ShowName(path) + "'";
  if (path != "-") return OpenFile(path);
  handle_ = StandardOutput();
  open_ = true;
  return true;
}

bool OutputSink::Write(const void* data, size_t size) {
  if (!open_) return false;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (buffer_.size() + size > kBufferSize && !Flush()) return false;
  if (buffer_.empty() && size >= kBufferSize / 8) return RawWrite(p, size);  // large: no copy
  buffer_.insert(buffer_.end(), p, p + size);
  return true;
}

bool OutputSink::Flush() {
  if (buffer_.empty()) return true;
  const bool ok = RawWrite(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool OutputSink::Commit() {
  if (!open_) return false;
  if (!Flush()) return false;
  switch (kind_) {
    case Kind::kReplace:
      return FinishReplace();
    case Kind::kCopyBack:
      return FinishCopyBack();
    case Kind::kDirect:
      break;
  }
  return FinishDirect();
}

bool OutputSink::KeepTemporary(const std::string& reason) {
  CloseTemporary();
  owned_ = open_ = false;
  error_ = "cannot write " + shown_ + ": " + reason + "; the converted text is in '" +
           ShowName(temp_path_) + "'";
  temp_path_.clear();
  return false;
}

bool OutputSink::Fail(const std::string& what, int error_number) {
  error_ = what + " " + shown_ + ": " + SystemMessage(error_number);
  return false;
}

}  // namespace vesk_tool
