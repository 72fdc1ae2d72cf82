// Where `vesk convert -o` writes on POSIX systems: special files, links, modes, owners,
// permissions and signals. (target before, arguments, user) -> (exit code, message, what is on
// disk afterwards).
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace {

using vesk_test::ReadFileBytes;
using vesk_test::RunOptions;
using vesk_test::RunProgram;
using vesk_test::WriteFileBytes;

struct stat Stat(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

bool Root() { return ::geteuid() == 0; }

// The user an unprivileged run is: nobody when the test is root, otherwise the test's own.
uid_t UnprivilegedUid() { return Root() ? ::getpwnam("nobody")->pw_uid : ::geteuid(); }
gid_t UnprivilegedGid() { return Root() ? ::getpwnam("nobody")->pw_gid : ::getegid(); }

void GiveToUnprivileged(const std::string& path) {
  if (Root()) {
    ASSERT_EQ(::lchown(path.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
  }
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

bool HoldsTemporaryFile(const std::string& folder) {
  for (const std::string& name : Entries(folder)) {
    if (name.find(".vesk-") != std::string::npos) return true;
  }
  return false;
}

// A fresh folder that the unprivileged user may write into.
std::string Folder(const std::string& name) {
  const std::string folder = vesk_test::TempPath(name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0777);
  return folder;
}

struct TargetCase {
  const char* label;
  bool needs_root;    // sets up files of another owner
  bool unprivileged;  // the tool runs without root's rights
  std::function<std::string(const std::string& folder)> setup;  // returns the -o argument
  int exit_code;
  std::string err_part;  // empty: standard error is empty
  std::function<void(const std::string& folder, const std::string& target,
                     const vesk_test::ProcessResult& result)>
      check;
};

TEST(VeskOutputPosix, EachKindOfTargetIsWrittenTheSafeWay) {
  std::string reason;
  if (!vesk_test::CanRunUnprivileged(&reason)) GTEST_SKIP() << reason;
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const auto old_file = [](mode_t mode) {
    return [mode](const std::string& folder) {
      const std::string path = folder + "/out";
      WriteFileBytes(path, "old text");
      ::chmod(path.c_str(), mode);
      return path;
    };
  };
  const auto has_new = [](const std::string&, const std::string& target,
                          const vesk_test::ProcessResult&) {
    EXPECT_EQ(ReadFileBytes(target, nullptr), "new");
  };
  const TargetCase cases[] = {
      {"a missing file gets the mode a new file gets", false, false,
       [](const std::string& folder) { return folder + "/new"; }, 0, "",
       [mask](const std::string&, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_EQ(ReadFileBytes(target, nullptr), "new");
         EXPECT_EQ(Stat(target).st_mode & 07777, 0666 & ~mask);
       }},
      {"a private file of another user keeps its mode and owner", true, false,
       [](const std::string& folder) {
         const std::string path = folder + "/out";
         WriteFileBytes(path, "old text");
         ::chmod(path.c_str(), 0600);
         GiveToUnprivileged(path);
         return path;
       },
       0, "",
       [](const std::string&, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_EQ(ReadFileBytes(target, nullptr), "new");
         EXPECT_EQ(Stat(target).st_mode & 07777, 0600u);
         EXPECT_EQ(Stat(target).st_uid, UnprivilegedUid());
       }},
      {"a script keeps its exec bits", false, false, old_file(0750), 0, "",
       [](const std::string&, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_EQ(ReadFileBytes(target, nullptr), "new");
         EXPECT_EQ(Stat(target).st_mode & 07777, 0750u);
       }},
      {"a set-user-ID program keeps the bit when root replaces it", true, false, old_file(04755), 0,
       "",
       [](const std::string&, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_EQ(Stat(target).st_mode & 07777, 04755u);
       }},
      {"without root's rights the set-user-ID and set-group-ID bits go", false, true,
       [](const std::string& folder) {
         const std::string path = folder + "/out";
         WriteFileBytes(path, "old text");
         GiveToUnprivileged(path);
         ::chmod(path.c_str(), 06755);
         return path;
       },
       0, "",
       [](const std::string&, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_EQ(ReadFileBytes(target, nullptr), "new");
         EXPECT_EQ(Stat(target).st_mode & 07777, 0755u);
       }},
      {"a symbolic link is followed and stays", false, false,
       [](const std::string& folder) {
         WriteFileBytes(folder + "/real", "old text");
         ::symlink("real", (folder + "/link").c_str());
         return folder + "/link";
       },
       0, "",
       [](const std::string& folder, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_TRUE(S_ISLNK(Stat(target).st_mode));
         EXPECT_EQ(ReadFileBytes(folder + "/real", nullptr), "new");
       }},
      {"a dangling link makes the file it names", false, false,
       [](const std::string& folder) {
         ::symlink("made", (folder + "/link").c_str());
         return folder + "/link";
       },
       0, "",
       [](const std::string& folder, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_TRUE(S_ISLNK(Stat(target).st_mode));
         EXPECT_EQ(ReadFileBytes(folder + "/made", nullptr), "new");
       }},
      {"a hard link keeps its links", false, false,
       [](const std::string& folder) {
         WriteFileBytes(folder + "/out", "old text");
         ::link((folder + "/out").c_str(), (folder + "/other").c_str());
         return folder + "/out";
       },
       0, "",
       [](const std::string& folder, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_EQ(ReadFileBytes(folder + "/other", nullptr), "new");
         EXPECT_EQ(Stat(target).st_ino, Stat(folder + "/other").st_ino);
         EXPECT_EQ(Stat(target).st_nlink, 2u);
       }},
      {"a device is written, not replaced", false, false,
       [](const std::string&) { return std::string("/dev/null"); }, 0, "",
       [](const std::string&, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_TRUE(S_ISCHR(Stat(target).st_mode));
       }},
      {"a device node made in a folder stays one", true, false,
       [](const std::string& folder) {
         const std::string path = folder + "/null";
         EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         return path;
       },
       0, "",
       [](const std::string&, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_TRUE(S_ISCHR(Stat(target).st_mode));
       }},
      {"a full device: the message names it", false, false,
       [](const std::string&) { return std::string("/dev/full"); }, 2,
       "vesk convert: cannot write '/dev/full': No space left on device", nullptr},
      {"/dev/stdout without root's rights", false, true,
       [](const std::string&) { return std::string("/dev/stdout"); }, 0, "",
       [](const std::string&, const std::string&, const vesk_test::ProcessResult& result) {
         EXPECT_EQ(result.out, "new");
       }},
      {"/dev/fd/1", false, false, [](const std::string&) { return std::string("/dev/fd/1"); }, 0,
       "",
       [](const std::string&, const std::string&, const vesk_test::ProcessResult& result) {
         EXPECT_EQ(result.out, "new");
       }},
      {"a read-only file is refused as the shell refuses it", false, true,
       [](const std::string& folder) {
         const std::string path = folder + "/out";
         WriteFileBytes(path, "old text");
         ::chmod(path.c_str(), 0444);
         GiveToUnprivileged(path);
         return path;
       },
       2, "cannot write '",
       [](const std::string&, const std::string& target, const vesk_test::ProcessResult& result) {
         EXPECT_NE(result.err.find("Permission denied"), std::string::npos);
         EXPECT_EQ(ReadFileBytes(target, nullptr), "old text");
       }},
      {"a file in a read-only folder is written in place", false, true,
       [](const std::string& folder) {
         const std::string path = folder + "/out";
         WriteFileBytes(path, "old text");
         GiveToUnprivileged(path);
         GiveToUnprivileged(folder);
         ::chmod(folder.c_str(), 0555);
         return path;
       },
       0, "",
       [](const std::string& folder, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_EQ(ReadFileBytes(target, nullptr), "new");
         EXPECT_EQ(Entries(folder), std::vector<std::string>{"out"});
       }},
      {"a missing file in a read-only folder: the shell's message", false, true,
       [](const std::string& folder) {
         GiveToUnprivileged(folder);
         ::chmod(folder.c_str(), 0555);
         return folder + "/new";
       },
       2, "cannot create '",
       [](const std::string&, const std::string&, const vesk_test::ProcessResult& result) {
         EXPECT_NE(result.err.find("Permission denied"), std::string::npos);
       }},
      {"a file whose owner cannot be given back is written in place", true, true,
       [](const std::string& folder) {
         const std::string path = folder + "/out";
         WriteFileBytes(path, "old text");
         ::chmod(path.c_str(), 0666);
         return path;
       },
       0, "",
       [](const std::string&, const std::string& target, const vesk_test::ProcessResult&) {
         EXPECT_EQ(ReadFileBytes(target, nullptr), "new");
         EXPECT_EQ(Stat(target).st_uid, 0u);
         EXPECT_EQ(Stat(target).st_mode & 07777, 0666u);
       }},
      {"a name as long as names go", false, false,
       [](const std::string& folder) { return folder + "/" + std::string(255, 'n'); }, 0, "",
       has_new},
      {"a missing folder", false, false,
       [](const std::string& folder) { return folder + "/none/out"; }, 2,
       "No such file or directory", nullptr},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.needs_root && !Root()) {
      std::printf("skipped without root: %s\n", c.label);
      continue;
    }
    const std::string folder = Folder("posix_target");
    const std::string target = c.setup(folder);
    RunOptions options;
    options.unprivileged = c.unprivileged;
    const auto result =
        RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-8", "-o", target}, "new", options);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    if (c.err_part.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(c.err_part), std::string::npos) << result.err;
    }
    if (c.check) c.check(folder, target, result);
    EXPECT_FALSE(HoldsTemporaryFile(folder));
    ::chmod(folder.c_str(), 0777);
  }
}

TEST(VeskOutputPosix, AFifoIsWrittenForItsReader) {
  const std::string folder = Folder("posix_fifo"), fifo = folder + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = ReadFileBytes(fifo, nullptr); });
  const auto result =
      RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-16le", "-o", fifo}, "ab");
  reader.join();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(got, std::string("a\0b\0", 4));
  EXPECT_TRUE(S_ISFIFO(Stat(fifo).st_mode));
}

TEST(VeskOutputPosix, AFileSwappedForALinkDuringTheConversionIsNotWrittenThrough) {
  // A file with two links gets the text copied in at the end. If a link to another file takes
  // its place meanwhile, the other file stays as it is and the text is kept.
  const std::string folder = Folder("posix_swap"), target = folder + "/out";
  const std::string fifo = folder + "/in", victim = folder + "/victim";
  WriteFileBytes(target, "old text");
  WriteFileBytes(victim, "victim");
  ASSERT_EQ(::link(target.c_str(), (folder + "/other").c_str()), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    for (int i = 0; i < 2000 && !HoldsTemporaryFile(folder); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::unlink(target.c_str());
    ::symlink("victim", target.c_str());
    EXPECT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
  });
  RunOptions options;
  options.input_path = fifo;
  const auto result =
      RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-8", "-o", target}, "", options);
  writer.join();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("the converted text is in '"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFileBytes(victim, nullptr), "victim");
  EXPECT_EQ(ReadFileBytes(folder + "/other", nullptr), "old text");
  const size_t at = result.err.rfind(" is in '") + 8;
  const std::string kept = result.err.substr(at, result.err.find('\'', at) - at);
  EXPECT_EQ(ReadFileBytes(kept, nullptr), "new");
  ::unlink(kept.c_str());
}

TEST(VeskOutputPosix, ASignalRemovesTheTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    const std::string folder = Folder("posix_signal"), target = folder + "/out";
    WriteFileBytes(target, "old text");
    RunOptions options;
    options.input_path = "/dev/zero";
    options.signal = signal_number;
    options.signal_folder = folder;
    const auto result =
        RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-16le", "-o", target}, "", options);
    EXPECT_EQ(result.exit_code, 128 + signal_number);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"out"});
    EXPECT_EQ(ReadFileBytes(target, nullptr), "old text");
  }
}

TEST(VeskOutputPosix, NamesInReportsAreEscaped) {
  const std::string folder = Folder("posix_names");
  const std::string name = folder + "/a\nb\x1b[2J\xff.txt";
  WriteFileBytes(name, "x\xc3(");
  const auto result = RunProgram("vesk", {"check", name}, "");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out,
            folder + "/a\\nb\\e[2J\\xff.txt:1:2: byte offset 1: ill-formed sequence c3 28\n");
}

TEST(VeskOutputPosix, FailedWritesToStandardOutputExitTwo) {
  const std::string bad = vesk_test::TempPath("full_bad.txt");
  WriteFileBytes(bad, "\xff");
  struct {
    std::vector<std::string> args;
    const char* err_part;
  } cases[] = {
      {{"check", bad}, "vesk: cannot write standard output: No space left on device"},
      {{"info"}, "cannot write standard output"},
      {{"--help"}, "cannot write standard output"},
      {{"--version"}, "cannot write standard output"},
      {{"convert", "-f", "utf-8", "-t", "utf-8", "-"},
       "vesk convert: cannot write standard output: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    RunOptions options;
    options.output_path = "/dev/full";
    const auto result = RunProgram("vesk", c.args, "text", options);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find(c.err_part), std::string::npos) << result.err;
  }
}

}  // namespace
