#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/os/process.h"
#include "platform/os/download_store.h"
#include "platform/os/posix_calls.h"

namespace lw {

namespace {

// The bytes are handed to the system in pieces this large.
constexpr std::size_t kWriteChunk = 256 * 1024;
constexpr int kMostNameTries = 10'000;
constexpr int kMostTempTries = 100;
// The longest name of one element of a path on the file systems we meet.
constexpr std::size_t kMostNameBytes = 255;
constexpr mode_t kFileMode = 0644;

// A hidden file of ours while it is written: ".logwright-PID-SERIAL.part";
// earlier versions named it ".NAME.part-PID-SERIAL".
constexpr std::string_view kTempStart = ".logwright-";
constexpr std::string_view kTempEnd = ".part";
constexpr std::string_view kOldTempMark = ".part-";

std::atomic<unsigned> serial{0};

std::string NumberedName(const std::string& name, int n) {
  if (n == 0) return name;
  const std::string number = "-" + std::to_string(n);
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  std::string stem = name.substr(0, dot);
  const std::string tail = name.substr(dot);
  // A name that just fits gives up the end of its stem to its number.
  if (stem.size() + number.size() + tail.size() > kMostNameBytes) {
    std::size_t room = kMostNameBytes > number.size() + tail.size()
                           ? kMostNameBytes - number.size() - tail.size()
                           : 1;
    stem.resize(std::min(stem.size(), room));
  }
  return stem + number + tail;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The process that made a hidden file of ours, when `name` is one:
// ".logwright-PID-N.part" or the older ".NAME.part-PID-N".
std::optional<pid_t> LeftoverOf(std::string_view name) {
  std::string_view pidAndSerial;
  if (name.starts_with(kTempStart) && name.ends_with(kTempEnd)) {
    pidAndSerial =
        name.substr(kTempStart.size(), name.size() - kTempStart.size() - kTempEnd.size());
  } else if (name.starts_with(".")) {
    std::size_t mark = name.rfind(kOldTempMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    pidAndSerial = name.substr(mark + kOldTempMark.size());
  } else {
    return std::nullopt;
  }
  std::size_t dash = pidAndSerial.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view pid = pidAndSerial.substr(0, dash);
  if (!AllDigits(pid) || !AllDigits(pidAndSerial.substr(dash + 1)) || pid.size() > 9)
    return std::nullopt;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

// The length of the UTF-8 character at the start of `text`, or 0 when it
// starts with no whole one.
std::size_t Utf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                       : lead >= 0xE0                ? 3
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                                                     : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  return length;
}

// Every character outside ASCII as "_": a whole UTF-8 one, or one byte.
std::string AsciiOnly(std::string_view name) {
  std::string ascii;
  for (std::size_t at = 0; at < name.size();) {
    if (static_cast<unsigned char>(name[at]) < 0x80) {
      ascii += name[at++];
      continue;
    }
    ascii += '_';
    at += std::max<std::size_t>(1, Utf8Length(name.substr(at)));
  }
  return ascii;
}

// A file system that cannot sync says EINVAL; what it holds is as safe as it
// can make it.
bool SyncFailed(int result) {
  return result != 0 && errno != EINVAL;
}

}  // namespace

std::optional<std::string> SafeDownloadName(std::string_view given, NamedBy namedBy,
                                            std::string& why) {
  const std::string name = AsciiOnly(given);
  std::size_t slash = name.find_last_of("/\\");
  std::string_view last = slash == std::string::npos ? std::string_view(name)
                                                     : std::string_view(name).substr(slash + 1);
  if (last.empty()) {
    why = "no file name in \"" + name + "\"";
    return std::nullopt;
  }
  if (last == "." || last == "..") {
    why = "the file name \"" + name + "\" names a directory";
    return std::nullopt;
  }
  if (last.front() == '.') {
    why = "the file name \"" + std::string(last) + "\" starts with a dot";
    return std::nullopt;
  }
  // Anywhere in the name, since the whole name goes into the transcript.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      why = "the file name holds a control character";
      return std::nullopt;
    }
  }
  // A sender's folders are dropped, but one that climbs with ".." is out to
  // place the file elsewhere: such a sender gets nothing written at all.
  for (std::string_view rest = name; namedBy == NamedBy::kSender && !rest.empty();) {
    std::size_t end = rest.find_first_of("/\\");
    if (rest.substr(0, end) == "..") {
      why = "the file name \"" + name + "\" climbs out of the downloads directory";
      return std::nullopt;
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return std::string(last);
}

std::optional<std::string> DownloadStore::Unfit(const std::filesystem::path& dir) {
  return Unfit(dir, PosixCalls::System());
}

std::optional<std::string> DownloadStore::Unfit(const std::filesystem::path& dir,
                                                PosixCalls& calls) {
  struct stat st {};
  if (calls.Stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return "does not exist";
    return std::string("cannot be looked at: ") + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return "is not a directory";
  if (calls.Access(dir.c_str(), W_OK | X_OK) != 0) return "is not writable";
  return std::nullopt;
}

DownloadStore::DownloadStore(std::filesystem::path dir, long long most)
    : DownloadStore(std::move(dir), PosixCalls::System(), most) {}

DownloadStore::DownloadStore(std::filesystem::path dir, PosixCalls& calls, long long most)
    : dir_(std::move(dir)), calls_(calls), most_(most) {
  // A file-size limit then fails the write (EFBIG) instead of killing the
  // program in the middle of a call.
  FailWritesPastTheFileSizeLimit();
}

DownloadStore::~DownloadStore() {
  Drop();
  if (dir_fd_ >= 0) calls_.Close(dir_fd_);
}

bool DownloadStore::Fail(std::string what, int error) {
  why_ = std::move(what);
  if (error != 0) why_ += std::string(": ") + std::strerror(error);
  Drop();
  return false;
}

// A write that fails is named as a script's that fails is: by the
// program's error code beside the system's words (61 for a full disk or a
// file-size limit).
bool DownloadStore::WriteFailed(int error) {
  return Fail("cannot write " + name_ + ": " + std::strerror(error) + " (error " +
                  std::to_string(WriteErrorCode(error)) + ")",
              0);
}

bool DownloadStore::OpenDirectory() {
  if (dir_fd_ >= 0) return true;
  do {
    dir_fd_ = calls_.Open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  } while (dir_fd_ < 0 && errno == EINTR);
  if (dir_fd_ < 0) return Fail("cannot open the downloads directory " + dir_.string(), errno);
  RemoveLeftovers();
  return true;
}

// A hidden file of ours whose program is gone is what a killed run left.
void DownloadStore::RemoveLeftovers() {
  std::vector<std::string> names;
  if (calls_.ReadDirectory(dir_fd_, names) != 0) return;
  for (const std::string& name : names) {
    std::optional<pid_t> pid = LeftoverOf(name);
    if (!pid || *pid == getpid()) continue;
    if (calls_.Kill(*pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (calls_.Fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      calls_.Unlinkat(dir_fd_, name.c_str(), 0);
  }
}

std::string DownloadStore::FreeName() const {
  for (int n = 0; n < kMostNameTries; ++n) {
    std::string candidate = NumberedName(safe_, n);
    struct stat st {};
    if (calls_.Fstatat(dir_fd_, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT)
      return candidate;
  }
  return safe_;
}

// A file with no name, which the system drops by itself if the program dies;
// it can only be linked to a name later through /proc.
bool DownloadStore::OpenUnnamed() {
#ifdef O_TMPFILE
  int fd;
  do {
    fd = calls_.Openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st {};
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (calls_.Stat(proc.c_str(), &st) != 0) {
    calls_.Close(fd);
    return false;
  }
  fd_ = fd;
  unnamed_ = true;
  return true;
#else
  return false;
#endif
}

bool DownloadStore::OpenNamed() {
  for (int tries = 0; tries < kMostTempTries; ++tries) {
    temp_ = std::string(kTempStart) + std::to_string(getpid()) + "-" + std::to_string(serial++) +
            std::string(kTempEnd);
    do {
      fd_ =
          calls_.Openat(dir_fd_, temp_.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, kFileMode);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  int error = errno;
  temp_.clear();
  return Fail("cannot create a file in " + dir_.string(), error);
}

bool DownloadStore::Begin(std::string_view name, NamedBy namedBy, std::optional<long long> size) {
  Drop();
  why_.clear();
  if (size && *size > most_) {
    why_ = "refused: the sender's file \"" + AsciiOnly(name) + "\" is larger than " +
           (most_ == kMostDownloadBytes ? std::string(kMostDownloadShown)
                                        : std::to_string(most_) + " bytes");
    return false;
  }
  std::string why;
  std::optional<std::string> safe = SafeDownloadName(name, namedBy, why);
  if (!safe) {
    why_ = "refused: " + why;
    return false;
  }
  // Else it would come whole only to find no name to take.
  if (safe->size() > kMostNameBytes) {
    why_ = "refused: the file name is longer than " + std::to_string(kMostNameBytes) + " bytes";
    return false;
  }
  if (!OpenDirectory()) return false;
  safe_ = std::move(*safe);
  if (!OpenUnnamed() && !OpenNamed()) return false;
  name_ = FreeName();
  buffer_.reserve(kWriteChunk + 2048);
  return true;
}

bool DownloadStore::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (bytes_ + static_cast<long long>(bytes.size()) > most_) {
    return Fail("the file is larger than " + (most_ == kMostDownloadBytes
                                                  ? std::string(kMostDownloadShown)
                                                  : std::to_string(most_) + " bytes"),
                0);
  }
  buffer_.append(bytes);
  bytes_ += static_cast<long long>(bytes.size());
  return buffer_.size() < kWriteChunk || Flush();
}

bool DownloadStore::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = calls_.Write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WriteFailed(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

// Links the file to `to`, failing with EEXIST when `to` is taken. A hard
// link is the way that works on every POSIX file system with links;
// renameat2 covers those without them.
bool DownloadStore::Link(const std::string& to, int& error) {
  if (unnamed_) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    if (calls_.Linkat(AT_FDCWD, proc.c_str(), dir_fd_, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    error = errno;
    return false;
  }
  if (calls_.Linkat(dir_fd_, temp_.c_str(), dir_fd_, to.c_str(), 0) == 0) {
    calls_.Unlinkat(dir_fd_, temp_.c_str(), 0);
    temp_.clear();
    return true;
  }
  error = errno;
  if (error == EEXIST) return false;
  if (calls_.RenameNoReplace(dir_fd_, temp_.c_str(), to.c_str()) == 0) {
    temp_.clear();
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) error = errno;
  return false;
}

bool DownloadStore::PutAtFreeName() {
  for (int n = 0; n < kMostNameTries; ++n) {
    std::string candidate = NumberedName(safe_, n);
    int error = 0;
    if (Link(candidate, error)) {
      saved_as_ = candidate;
      name_ = candidate;
      return true;
    }
    if (error != EEXIST) return Fail("cannot save " + candidate, error);
  }
  return Fail("no free name for " + safe_, 0);
}

bool DownloadStore::Finish() {
  if (fd_ < 0) return false;
  if (!Flush()) return false;
  // The file is whole on the disk before it takes its name.
  if (SyncFailed(calls_.Fsync(fd_))) return WriteFailed(errno);
  if (!PutAtFreeName()) return false;
  int error = calls_.Close(fd_) == 0 || errno == EINTR ? 0 : errno;
  fd_ = -1;
  unnamed_ = false;
  bytes_ = 0;
  // Its name is only safe on the disk once the directory is.
  if (error == 0 && SyncFailed(calls_.Fsync(dir_fd_))) error = errno;
  if (error != 0) {
    // Linked already: what stands at the name may not be whole.
    calls_.Unlinkat(dir_fd_, saved_as_.c_str(), 0);
    const std::string lost = saved_as_;
    saved_as_.clear();
    return Fail("cannot save " + lost, error);
  }
  return true;
}

void DownloadStore::Drop() {
  if (fd_ >= 0) {
    calls_.Close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty() && dir_fd_ >= 0) calls_.Unlinkat(dir_fd_, temp_.c_str(), 0);
  temp_.clear();
  unnamed_ = false;
  buffer_.clear();
  bytes_ = 0;
}

}  // namespace lw
