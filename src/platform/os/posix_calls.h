#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace lw {

// The system calls of the POSIX file layer, each as the C library has it: -1
// with errno set on failure. The tests stand a double in their place to make
// any one of them fail at the moment they choose.
class PosixCalls {
 public:
  virtual ~PosixCalls() = default;
  virtual int Lstat(const char* path, struct stat* st);
  virtual int Stat(const char* path, struct stat* st);
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Ftruncate(int fd, off_t length);
  virtual int Fstat(int fd, struct stat* st);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);

  // The calls relative to an open directory, for the downloads.
  virtual int Openat(int dir, const char* name, int flags, mode_t mode);
  virtual int Fstatat(int dir, const char* name, struct stat* st, int flags);
  virtual int Linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
  virtual int Unlinkat(int dir, const char* name, int flags);
  // renameat2 with RENAME_NOREPLACE: EEXIST when `to` is taken.
  virtual int RenameNoReplace(int dir, const char* from, const char* to);
  // The names in the open directory `dir`, "." and ".." left out.
  virtual int ReadDirectory(int dir, std::vector<std::string>& names);
  virtual int Kill(pid_t pid, int signal);
  // access(2) by the effective user.
  virtual int Access(const char* path, int mode);

  // The calls themselves. It holds nothing, so one serves every file system.
  static PosixCalls& System();
};

}  // namespace lw
