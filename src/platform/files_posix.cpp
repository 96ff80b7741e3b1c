#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace lw {

namespace {

class PosixOutFile : public OutFile {
 public:
  explicit PosixOutFile(int fd) : fd_(fd) {}
  ~PosixOutFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void WriteLine(std::string_view text) override {
    std::string line(text);
    line += "\r\n";
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, data, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw RuntimeError(WriteErrorCode(errno), 0);
      }
      if (n == 0) throw RuntimeError(code::kDiskFull, 0);  // no progress: the disk takes no more
      data += n;
      left -= static_cast<size_t>(n);
    }
  }

  void Close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw RuntimeError(WriteErrorCode(errno), 0);
  }

 private:
  int fd_;
};

}  // namespace

PosixFileSystem::PosixFileSystem() {
  // A file-size limit then shows as a full disk instead of killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::unique_ptr<OutFile> PosixFileSystem::Create(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw RuntimeError(code::kIllegalFileName, 0);
  }
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw RuntimeError(CreateErrorCode(errno), 0);
  // An older file may have wider rights; narrow them, but only on a regular
  // file, never on a device or other special file the name points to.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600) {
    if (::fchmod(fd, 0600) != 0) {
      int e = errno;
      ::close(fd);
      throw RuntimeError(CreateErrorCode(e), 0);
    }
  }
  return std::make_unique<PosixOutFile>(fd);
}

// For now the same file as a script's; made whole-or-nothing in the file layer.
std::unique_ptr<OutFile> PosixFileSystem::CreateWhole(const std::string& name) {
  return Create(name);
}

}  // namespace lw
