/*
 * Checks the name a download may take and writes its bytes so that a half-received file never
 * shows under that name. Write collects bytes in a buffer, Flush passes them to a hidden temporary
 * file, and Commit syncs and closes that file before giving it the first free name. Failures go
 * through Fail, which keeps the reason and drops the temporary file. The names are resolved
 * against one open directory descriptor, so they stay in the same directory even if its path
 * changes meanwhile.
 */
#include "call/download_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace lw::call {

namespace {

// The bytes are handed to the system in pieces this large.
constexpr std::size_t kWriteChunk = 256 * 1024;
constexpr int kMostNameTries = 10'000;

// Sets apart the temporary names within this process, as the process id does between processes.
std::atomic<unsigned> serial{0};

// The number goes before the last dot: GAME.ZIP with 2 gives GAME-2.ZIP, A.TAR.GZ with 1 gives
// A.TAR-1.GZ, and README with 1 gives README-1.
std::string NumberedName(const std::string& name, int n) {
  if (n == 0) return name;
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + "-" + std::to_string(n);
  return name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
}

// Moves `from` to `to` in the same directory, failing with EEXIST when `to`
// is taken. A hard link is the way that works on every POSIX file system
// with links; renameat2 covers those without them.
int PlaceNoReplace(int dir, const std::string& from, const std::string& to) {
  // The system checks and links in one step, so no other program can take the name between a test
  // and the move.
  if (linkat(dir, from.c_str(), dir, to.c_str(), 0) == 0) {
    unlinkat(dir, from.c_str(), 0);
    return 0;
  }
  // Kept now, because the next system call overwrites errno.
  int error = errno;
  if (error == EEXIST) return EEXIST;
#ifdef SYS_renameat2
  constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
  if (syscall(SYS_renameat2, dir, from.c_str(), dir, to.c_str(), kNoReplace) == 0) return 0;
  int renamed = errno;
  // These two say that the kernel or the file system lacks the flag, so the link's own error is
  // the better one to report.
  if (renamed != EINVAL && renamed != ENOSYS) return renamed;
#endif
  return error;
}

}  // namespace

std::optional<std::string> SafeDownloadName(std::string_view name, NamedBy namedBy,
                                            std::string& why) {
  // Both slashes count, as a DOS sender writes C:\UP\GAME.ZIP; what is left is GAME.ZIP.
  std::size_t slash = name.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string shown(name);
  if (last.empty()) {
    why = "no file name in \"" + shown + "\"";
    return std::nullopt;
  }
  if (last == "." || last == "..") {
    why = "the file name \"" + shown + "\" names a directory";
    return std::nullopt;
  }
  if (last.front() == '.') {
    why = "the file name \"" + std::string(last) + "\" starts with a dot";
    return std::nullopt;
  }
  // Anywhere in the name, since the whole name goes into the transcript.
  for (unsigned char c : name) {
    // The unsigned type matters: as a signed char, bytes from 0x80 up would be negative and
    // refused here.
    if (c < 0x20 || c == 0x7F) {
      why = "the file name holds a control character";
      return std::nullopt;
    }
  }
  // A sender's folders are dropped, but one that climbs with ".." is out to
  // place the file elsewhere: such a sender gets nothing written at all.
  for (std::string_view rest = name; namedBy == NamedBy::kSender && !rest.empty();) {
    std::size_t end = rest.find_first_of("/\\");
    // Only a whole element counts, so UP/../GAME.ZIP is refused while A..B/GAME.ZIP passes.
    if (rest.substr(0, end) == "..") {
      why = "the file name \"" + shown + "\" climbs out of the downloads directory";
      return std::nullopt;
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return std::string(last);
}

DownloadFile::DownloadFile(const std::filesystem::path& dir, std::string name, long long most)
    : name_(std::move(name)), most_(most) {
  dir_fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) {
    int error = errno;
    Fail("cannot open the downloads directory " + dir.string(), error);
    return;
  }
  for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
    temp_ = "." + name_ + ".part-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    fd_ =
        openat(dir_fd_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A taken name is worth another try with the next serial; other errors would only come back.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    int error = errno;
    // No file was created, so Discard must find no name to remove.
    temp_.clear();
    Fail("cannot create a file in " + dir.string(), error);
    return;
  }
  // Write flushes only after appending, so the buffer can run past the chunk; the extra room
  // spares small writes a reallocation.
  buffer_.reserve(kWriteChunk + 2048);
}

DownloadFile::~DownloadFile() {
  // Must come before the directory is closed, since removing the temporary file needs it. After a
  // successful Commit nothing is left to remove.
  Discard();
  if (dir_fd_ >= 0) close(dir_fd_);
}

bool DownloadFile::Fail(std::string_view what, int error) {
  // The first reason stands; later failures only follow from it.
  if (why_.empty()) {
    why_ = what;
    if (error != 0) why_ += std::string(": ") + std::strerror(error);
  }
  Discard();
  return false;
}

bool DownloadFile::Write(std::string_view bytes) {
  if (Failed() || fd_ < 0) return false;
  // Tested before anything is kept, so a file of exactly most_ bytes passes and one more byte
  // drops it.
  if (bytes_ + static_cast<long long>(bytes.size()) > most_)
    return Fail(most_ == kMostDownloadBytes
                    ? "the file is larger than 1 GiB"
                    : "the file is larger than " + std::to_string(most_) + " bytes",
                0);
  buffer_.append(bytes);
  bytes_ += static_cast<long long>(bytes.size());
  return buffer_.size() < kWriteChunk || Flush();
}

bool DownloadFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk.
      int error = n < 0 ? errno : ENOSPC;
      return Fail("cannot write " + name_, error);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool DownloadFile::PutAtFreeName() {
  for (int n = 0; n < kMostNameTries; ++n) {
    std::string candidate = NumberedName(name_, n);
    int error = PlaceNoReplace(dir_fd_, temp_, candidate);
    if (error == 0) {
      // The temporary name is gone now, and Discard has nothing to unlink.
      temp_.clear();
      saved_as_ = candidate;
      return true;
    }
    if (error != EEXIST) return Fail("cannot save " + candidate, error);
  }
  return Fail("no free name for " + name_, 0);
}

bool DownloadFile::Commit() {
  if (Failed() || fd_ < 0) return false;
  if (!Flush()) return false;
  // The file is whole on the disk before it takes its name.
  int error = fsync(fd_) == 0 ? 0 : errno;
  // Closes even after a failed sync, but keeps the earlier error. A close can itself report a lost
  // write.
  if (close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error != 0) return Fail("cannot write " + name_, error);
  return PutAtFreeName();
}

void DownloadFile::Discard() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty() && dir_fd_ >= 0) unlinkat(dir_fd_, temp_.c_str(), 0);
  temp_.clear();
  buffer_.clear();
}

}  // namespace lw::call
