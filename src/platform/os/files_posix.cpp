#include "platform/os/process.h"
#include "platform/os/files_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include "platform/errors.h"
#include "platform/os/posix_calls.h"

namespace lw {

int PosixCalls::Lstat(const char* path, struct stat* st) {
  return ::lstat(path, st);
}
int PosixCalls::Stat(const char* path, struct stat* st) {
  return ::stat(path, st);
}
int PosixCalls::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
ssize_t PosixCalls::Write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}
int PosixCalls::Ftruncate(int fd, off_t length) {
  return ::ftruncate(fd, length);
}
int PosixCalls::Fstat(int fd, struct stat* st) {
  return ::fstat(fd, st);
}
int PosixCalls::Fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
int PosixCalls::Fsync(int fd) {
  return ::fsync(fd);
}
int PosixCalls::Close(int fd) {
  return ::close(fd);
}
int PosixCalls::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int PosixCalls::Unlink(const char* path) {
  return ::unlink(path);
}

int PosixCalls::Openat(int dir, const char* name, int flags, mode_t mode) {
  return ::openat(dir, name, flags, mode);
}
int PosixCalls::Fstatat(int dir, const char* name, struct stat* st, int flags) {
  return ::fstatat(dir, name, st, flags);
}
int PosixCalls::Linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  return ::linkat(fromDir, from, toDir, to, flags);
}
int PosixCalls::Unlinkat(int dir, const char* name, int flags) {
  return ::unlinkat(dir, name, flags);
}
int PosixCalls::RenameNoReplace(int dir, const char* from, const char* to) {
#ifdef SYS_renameat2
  constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
  return static_cast<int>(::syscall(SYS_renameat2, dir, from, dir, to, kNoReplace));
#else
  (void)dir;
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}
int PosixCalls::ReadDirectory(int dir, std::vector<std::string>& names) {
  int own = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return -1;
  DIR* listing = ::fdopendir(own);
  if (listing == nullptr) {
    int error = errno;
    ::close(own);
    errno = error;
    return -1;
  }
  ::rewinddir(listing);
  while (const dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(listing);
  return 0;
}
int PosixCalls::Kill(pid_t pid, int signal) {
  return ::kill(pid, signal);
}
int PosixCalls::Access(const char* path, int mode) {
  return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

PosixCalls& PosixCalls::System() {
  static PosixCalls calls;
  return calls;
}

namespace {

// A new file is the owner's alone: read and write for the owner, nothing for
// anyone else; the permission bits are the mode's low twelve.
constexpr mode_t kOwnerOnly = 0600;
constexpr mode_t kPermissionBits = 07777;

// What may stand at a name for a new file to take its place.
enum class Replaces {
  // A script holds a password and is written line by line: only a regular
  // file may be replaced by it.
  kRegularFileOnly,
  // The error report takes its name by a rename, which neither follows a
  // link nor opens what it replaces: anything but a directory may go.
  kAnyButDirectory,
};

// The typed name as this disk spells it: DOS users separate directories
// with a backslash.
std::string DiskName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw RuntimeError(code::kIllegalFileName, 0);
  }
  std::string disk = name;
  std::replace(disk.begin(), disk.end(), '\\', '/');
  return disk;
}

// Looks at the name without opening or following it. A refusal leaves
// whatever stands there exactly as it was.
void CheckReplaceable(PosixCalls& calls, const std::string& path, Replaces what) {
  struct stat st {};
  if (calls.Lstat(path.c_str(), &st) != 0) {
    // Nothing there yet; a missing directory shows when the file is made.
    if (errno == ENOENT) return;
    throw RuntimeError(CreateErrorCode(errno), 0);
  }
  if (S_ISREG(st.st_mode)) {
    // A file without its owner's write right is read-only in the DOS sense,
    // for root too.
    if ((st.st_mode & S_IWUSR) == 0) throw RuntimeError(code::kAccessDenied, 0);
    return;
  }
  if (S_ISDIR(st.st_mode) || what == Replaces::kRegularFileOnly) {
    throw RuntimeError(code::kAccessDenied, 0);
  }
}

// The new file is made under a name of its own beside the one it will take,
// exclusively, so that nothing standing there can be opened or followed.
std::string NewFileName(const std::string& path, unsigned serial) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return directory + ".ZELV" + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".tmp";
}

// The directory that holds `path`, as a path of its own.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file system that cannot sync says EINVAL; what it holds is as safe as it
// can make it.
bool SyncFailed(int result) {
  return result != 0 && errno != EINVAL;
}

// A new name is only safe on the disk once its directory is: after a crash
// the file could otherwise be there without its name.
void SyncDirectoryOf(PosixCalls& calls, const std::string& path) {
  int fd;
  do {
    fd = calls.Open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  } while (fd < 0 && errno == EINTR);
  // A directory we may write in but not read cannot be opened to be synced;
  // the kernel writes it out in its own time.
  if (fd < 0) return;
  if (SyncFailed(calls.Fsync(fd))) {
    int failure = WriteErrorCode(errno);
    calls.Close(fd);
    throw RuntimeError(failure, 0);
  }
  calls.Close(fd);
}

// Whether `path` still leads to the file open as `fd`; if it does not, the
// code of what happened: 76 when its directory is gone (removed, the current
// one too), 75 when the name was taken away or by something else.
int NameLost(PosixCalls& calls, int fd, const std::string& path) {
  struct stat written {};
  struct stat named {};
  if (calls.Fstat(fd, &written) != 0) return 0;
  if (calls.Lstat(path.c_str(), &named) == 0 && named.st_dev == written.st_dev &&
      named.st_ino == written.st_ino) {
    return 0;
  }
  struct stat directory {};
  bool directoryGone = calls.Stat(DirectoryOf(path).c_str(), &directory) != 0 ||
                       !S_ISDIR(directory.st_mode) || directory.st_nlink == 0;
  return directoryGone ? code::kPathNotFound : code::kAccessDenied;
}

class PosixOutFile : public OutFile {
 public:
  // The file stands under `newName` until TakeName puts it at `name`.
  PosixOutFile(PosixCalls& calls, int fd, std::string newName, std::string name)
      : calls_(calls), fd_(fd), newName_(std::move(newName)), name_(std::move(name)) {}
  ~PosixOutFile() override {
    if (fd_ >= 0) calls_.Close(fd_);
    // A whole file that was never closed leaves no trace.
    if (!newName_.empty()) calls_.Unlink(newName_.c_str());
  }

  // The line goes to the operating system at once. One that does not go in
  // full is taken back, so the file only ever holds whole lines.
  void WriteLine(std::string_view text) override {
    if (fd_ < 0) throw RuntimeError(code::kOtherError, 0);
    std::string line(text);
    line += "\r\n";
    size_t done = 0;
    while (done < line.size()) {
      ssize_t n = calls_.Write(fd_, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // No progress at all means the disk takes no more.
        int failure = n < 0 ? WriteErrorCode(errno) : code::kDiskFull;
        CutBack();
        // A whole file short of a line is no longer whole: it will never
        // take its name, even if it is closed after all.
        if (!newName_.empty()) Discard();
        throw RuntimeError(failure, 0);
      }
      done += static_cast<size_t>(n);
    }
    length_ += static_cast<off_t>(line.size());
  }

  // Every line is synced to the disk before the file counts as closed. A
  // file at its name must still be there: one whose directory was removed
  // or whose name was taken by another file or a link meanwhile is lost, and
  // the caller has to be told, not shown its name as if it were made.
  void Close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    int failure = 0;
    if (SyncFailed(calls_.Fsync(fd))) {
      failure = WriteErrorCode(errno);
    } else if (atName_) {
      failure = NameLost(calls_, fd, name_);
    }
    // After EINTR the descriptor is gone all the same.
    if (calls_.Close(fd) != 0 && errno != EINTR && failure == 0) failure = WriteErrorCode(errno);
    if (failure != 0) {
      if (!newName_.empty()) Discard();
      throw RuntimeError(failure, 0);
    }
    if (newName_.empty()) return;
    try {
      CheckReplaceable(calls_, name_, Replaces::kAnyButDirectory);
    } catch (const RuntimeError&) {
      Discard();
      throw;
    }
    TakeName();
  }

  // Over whatever stands at the name; a failure leaves no trace of the file.
  // The name is on the disk when this returns.
  void TakeName() {
    if (calls_.Rename(newName_.c_str(), name_.c_str()) != 0) {
      int failure = CreateErrorCode(errno);
      Discard();
      throw RuntimeError(failure, 0);
    }
    newName_.clear();
    atName_ = true;
    SyncDirectoryOf(calls_, name_);
  }

 private:
  void CutBack() {
    // Appending writes go to the end wherever that now is.
    while (calls_.Ftruncate(fd_, length_) != 0 && errno == EINTR) {
    }
  }
  void Discard() {
    calls_.Unlink(newName_.c_str());
    newName_.clear();
  }

  PosixCalls& calls_;
  int fd_;
  std::string newName_;
  std::string name_;
  off_t length_ = 0;     // the whole lines written so far
  bool atName_ = false;  // the file has taken its name
};

// Makes the file new beside `path`, readable and writable by the running
// user only. Returns its descriptor; `newName` gets its name.
int MakeNewFile(PosixCalls& calls, const std::string& path, unsigned& serial,
                std::string& newName) {
  constexpr int kTries = 100;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    newName = NewFileName(path, serial++);
    int fd;
    do {
      fd = calls.Open(newName.c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                      kOwnerOnly);
    } while (fd < 0 && errno == EINTR);
    // Someone else's file by chance: try the next name.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw RuntimeError(CreateErrorCode(errno), 0);
    // A narrow umask may have taken the owner's own rights.
    struct stat st {};
    if (calls.Fstat(fd, &st) != 0 ||
        ((st.st_mode & kPermissionBits) != kOwnerOnly && calls.Fchmod(fd, kOwnerOnly) != 0)) {
      int failure = CreateErrorCode(errno);
      calls.Close(fd);
      calls.Unlink(newName.c_str());
      throw RuntimeError(failure, 0);
    }
    return fd;
  }
  throw RuntimeError(code::kAccessDenied, 0);
}

}  // namespace

PosixFileSystem::PosixFileSystem() : PosixFileSystem(PosixCalls::System()) {}

PosixFileSystem::PosixFileSystem(PosixCalls& calls) : calls_(calls) {
  // A file-size limit then shows as a full disk instead of killing the program.
  FailWritesPastTheFileSizeLimit();
}

// The script takes its name at once, so every line is at the name as soon as
// it is written.
std::unique_ptr<OutFile> PosixFileSystem::Create(const std::string& name) {
  const std::string path = DiskName(name);
  CheckReplaceable(calls_, path, Replaces::kRegularFileOnly);
  std::string newName;
  int fd = MakeNewFile(calls_, path, serial_, newName);
  auto file = std::make_unique<PosixOutFile>(calls_, fd, std::move(newName), path);
  file->TakeName();
  return file;
}

// The whole file takes its name when it is closed, synced to the disk first.
std::unique_ptr<OutFile> PosixFileSystem::CreateWhole(const std::string& name) {
  const std::string path = DiskName(name);
  CheckReplaceable(calls_, path, Replaces::kAnyButDirectory);
  std::string newName;
  int fd = MakeNewFile(calls_, path, serial_, newName);
  return std::make_unique<PosixOutFile>(calls_, fd, std::move(newName), path);
}

}  // namespace lw
