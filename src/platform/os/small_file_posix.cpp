#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/os/small_file.h"

namespace lw {

namespace {

SmallFile Refused(SmallFile::Outcome outcome, int cause = 0) {
  SmallFile file;
  file.outcome = outcome;
  if (cause != 0) file.cause = std::strerror(cause);
  return file;
}

SmallFile::Outcome KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return SmallFile::kRead;
  if (S_ISDIR(st.st_mode)) return SmallFile::kDirectory;
  if (S_ISFIFO(st.st_mode)) return SmallFile::kFifo;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return SmallFile::kDevice;
  if (S_ISSOCK(st.st_mode)) return SmallFile::kSocket;
  return SmallFile::kFailed;
}

// Reads to the end, or to one byte past the limit.
SmallFile ReadAll(int fd, std::size_t limit) {
  SmallFile file;
  char buffer[kReadChunk];
  while (file.bytes.size() <= limit) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Refused(SmallFile::kFailed, errno);
    if (got == 0) break;
    file.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  file.outcome = SmallFile::kRead;
  return file;
}

}  // namespace

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
  struct stat st {};
  // What stands at the name is known before anything is opened: opening a
  // FIFO waits for a writer, and opening a device can act on it.
  if (stat(path.c_str(), &st) != 0) {
    const int cause = errno;
    struct stat link {};
    if (cause == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return Refused(SmallFile::kDanglingLink);
    }
    if (cause == ENOENT) return Refused(SmallFile::kMissing);
    if (cause == ELOOP) return Refused(SmallFile::kLinkLoop);
    if (cause == ENOTDIR) return Refused(SmallFile::kNotADirectory);
    return Refused(SmallFile::kFailed, cause);
  }
  if (KindOf(st) != SmallFile::kRead) return Refused(KindOf(st));
  if (static_cast<std::uintmax_t>(st.st_size) > limit) return Refused(SmallFile::kTooLarge);
  // The name may lead elsewhere by now: the open does not wait, and what it
  // opened is looked at again.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refused(errno == ELOOP ? SmallFile::kLinkLoop : SmallFile::kFailed, errno);
  SmallFile file;
  if (fstat(fd, &st) != 0) {
    file = Refused(SmallFile::kFailed, errno);
  } else if (KindOf(st) != SmallFile::kRead) {
    file = Refused(KindOf(st));
  } else {
    file = ReadAll(fd, limit);
  }
  close(fd);
  return file;
}

SmallFile ReadStandardInput(std::size_t limit) {
  return ReadAll(STDIN_FILENO, limit);
}

}  // namespace lw
