// POSIX file rules of OutputSink.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files.h"
#include "names.h"

namespace vesk_tool {
namespace {

// The temporary file a signal removes. Constant-initialised; written before the handlers can
// see it and cleared only after it is renamed or removed.
char g_temp_path[PATH_MAX + 1] = {};
volatile sig_atomic_t g_temp_live = 0;

void OnSignal(int signal_number) {
  if (g_temp_live != 0) ::unlink(g_temp_path);
  ::_exit(128 + signal_number);
}

void ArmSignals(const std::string& temp_path) {
  if (temp_path.size() > PATH_MAX) return;
  std::memcpy(g_temp_path, temp_path.c_str(), temp_path.size() + 1);
  g_temp_live = 1;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &action, nullptr);
}

// Holds SIGINT, SIGTERM and SIGHUP back while the text goes into the target (a rename, or the
// copy into a file): a signal then would lose the text or leave the file half written. A
// signal that came meanwhile ends the process once the target is whole.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The descriptor a name of /dev/fd, /dev/stdout, /dev/stderr or /proc/self/fd stands for, or -1.
int NamedDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), own}) {
    if (path.compare(0, folder.size(), folder) != 0 || path.size() == folder.size()) continue;
    int fd = 0;
    for (size_t i = folder.size(); i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9' || fd > 100000) return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

// Follows symbolic links to the name of the file they lead to (which may not exist yet).
// Stops at a name of an open descriptor, which *descriptor then receives.
std::string FollowLinks(std::string path, int* descriptor) {
  for (int hop = 0; hop < 40; ++hop) {
    *descriptor = NamedDescriptor(path);
    if (*descriptor >= 0) return path;
    char target[PATH_MAX + 1];
    const ssize_t n = ::readlink(path.c_str(), target, PATH_MAX);
    if (n <= 0) return path;
    const std::string next(target, static_cast<size_t>(n));
    path = next[0] == '/' ? next : Folder(path) + "/" + next;
  }
  return path;
}

// Creates a temporary file in `folder` named after `base`, cut short where the whole name
// would pass the folder's name limit.
int CreateTemp(const std::string& folder, const std::string& base, std::string* temp_path) {
  const char kSuffix[] = ".vesk-XXXXXX";
  long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  const size_t room = static_cast<size_t>(limit) - (sizeof kSuffix - 1);
  std::string name = base.substr(0, std::min(base.size(), room));
  std::string pattern = folder + "/" + name + kSuffix;
  const int fd = ::mkstemp(&pattern[0]);
  if (fd >= 0) *temp_path = pattern;
  return fd;
}

std::string Base(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const unsigned char* data, size_t size, int* error_number) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error_number = n < 0 ? errno : ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::intptr_t OutputSink::StandardOutput() { return 1; }

bool OutputSink::OpenFile(const std::string& path) {
  // A descriptor's name is written through that descriptor, at its offset, as the shell's
  // redirection left it: reopening could need rights the descriptor already has.
  int descriptor = -1;
  const std::string target = FollowLinks(path, &descriptor);
  if (descriptor >= 0) {
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return Fail("cannot write", errno);
    handle_ = fd;
    owned_ = open_ = true;
    return true;
  }
  struct stat info;
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) return Fail("cannot write", errno);
  if (exists && S_ISDIR(info.st_mode)) return Fail("cannot write", EISDIR);
  if (exists && !S_ISREG(info.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Fail("cannot write", errno);
    handle_ = fd;
    owned_ = open_ = true;
    return true;
  }
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return Fail("cannot write", errno);
  }
  path_ = target;
  if (exists) {
    file_device_ = static_cast<std::uint64_t>(info.st_dev);
    file_number_ = static_cast<std::uint64_t>(info.st_ino);
  }
  // A signal between making the temporary file and arming the handlers that remove it would
  // leave the file behind: the signals wait until the handlers know its name.
  const SignalsHeld held;
  int fd = CreateTemp(Folder(target), Base(target), &temp_path_);
  if (fd < 0 && !exists) return Fail("cannot create", errno);
  kind_ = Kind::kReplace;
  if (fd >= 0 && exists) {
    // The new file takes the old one's owner, then its mode (a change of owner clears the
    // set-user-ID and set-group-ID bits). Where the owner cannot be given back, the text is
    // copied into the old file instead. Without root's rights those two bits go, as the
    // system clears them when such a caller writes into the file.
    if (info.st_nlink > 1 || ::fchown(fd, info.st_uid, info.st_gid) != 0) kind_ = Kind::kCopyBack;
    const mode_t keep = ::geteuid() == 0 ? 07777 : 01777;
    ::fchmod(fd, info.st_mode & keep);
  } else if (fd >= 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  } else {
    const char* tmp = ::getenv("TMPDIR");
    fd = CreateTemp(tmp != nullptr && *tmp != 0 ? tmp : "/tmp", "vesk", &temp_path_);
    if (fd < 0) return Fail("cannot make a temporary file for", errno);
    kind_ = Kind::kCopyBack;
  }
  ArmSignals(temp_path_);
  handle_ = fd;
  owned_ = open_ = true;
  return true;
}

bool OutputSink::RawWrite(const unsigned char* data, size_t size) {
  int error_number = 0;
  if (WriteAll(static_cast<int>(handle_), data, size, &error_number)) return true;
  return Fail("cannot write", error_number);
}

bool OutputSink::FinishDirect() {
  const int fd = static_cast<int>(handle_);
  const bool owned = owned_;
  open_ = owned_ = false;
  if (owned && ::close(fd) != 0) return Fail("cannot write", errno);
  return true;
}

bool OutputSink::FinishReplace() {
  const int fd = static_cast<int>(handle_);
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int e = errno;
    owned_ = false;
    Abandon();
    return Fail("cannot write", e);
  }
  owned_ = false;
  {
    const SignalsHeld held;
    if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
      const int e = errno;
      Abandon();
      return Fail("cannot replace", e);
    }
    g_temp_live = 0;
  }
  temp_path_.clear();
  open_ = false;
  // The rename lasts a crash only once the folder is synced.
  const int folder = ::open(Folder(path_).c_str(), O_RDONLY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool OutputSink::FinishCopyBack() {
  const SignalsHeld held;
  const int temp = static_cast<int>(handle_);
  // The file as it was found at the start, not what a link put in its place since.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    const int e = errno;
    if (fd >= 0) ::close(fd);
    return KeepTemporary(SystemMessage(e));
  }
  if (static_cast<std::uint64_t>(info.st_dev) != file_device_ ||
      static_cast<std::uint64_t>(info.st_ino) != file_number_) {
    ::close(fd);
    return KeepTemporary("another file took its place during the conversion");
  }
  int e = 0;
  unsigned char block[1 << 16];
  off_t at = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::pread(temp, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAll(fd, block, static_cast<size_t>(n), &e)) break;
    at += n;
  }
  // Written over the old text, then cut to the new length.
  if (ok && e == 0 && (::ftruncate(fd, at) != 0 || ::fsync(fd) != 0)) ok = false;
  if (e != 0) ok = false;
  if (e == 0 && !ok) e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  // On a failure the converted text stays in the temporary file: the target may be cut.
  if (!ok) return KeepTemporary(SystemMessage(e));
  Abandon();
  return true;
}

void OutputSink::CloseTemporary() {
  ::close(static_cast<int>(handle_));
  g_temp_live = 0;
}

void OutputSink::Abandon() {
  if (owned_) ::close(static_cast<int>(handle_));
  owned_ = open_ = false;
  buffer_.clear();
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    g_temp_live = 0;
    temp_path_.clear();
  }
}

}  // namespace vesk_tool
