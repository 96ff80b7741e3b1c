#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace lw {

class PosixCalls;

// Files on the real disk, relative to the current directory, a backslash in
// a name read as the directory separator that DOS users type. A file is never
// written in place: it is made new, owned by the user who runs the program
// and readable and writable by that user only (a script holds a password),
// and then takes the name. What stands at the name is never opened, so a link
// there is not followed and a FIFO cannot block; a directory or a read-only
// file at the name is refused with code 75, and so is any other thing that
// is not a regular file where a script is to go.
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  // The same disk reached through `calls`, which must outlive the files made.
  explicit PosixFileSystem(PosixCalls& calls);
  std::unique_ptr<OutFile> Create(const std::string& name) override;
  std::unique_ptr<OutFile> CreateWhole(const std::string& name) override;

 private:
  PosixCalls& calls_;
  unsigned serial_ = 0;  // makes the names of new files unique within the run
};

}  // namespace lw
