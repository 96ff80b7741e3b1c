#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lw {

class PosixCalls;

// A text file open for writing, DOS style: every line ends in CR LF and is
// handed to the operating system the moment it is written.
class OutFile {
 public:
  virtual ~OutFile() = default;
  // Throws RuntimeError (location 0) when the line cannot be written in full.
  virtual void WriteLine(std::string_view text) = 0;
  // Throws RuntimeError (location 0) on failure. Closing twice does nothing.
  virtual void Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Creates the file for writing, replacing an old one. Throws RuntimeError
  // (location 0) with the code of the failure.
  virtual std::unique_ptr<OutFile> Create(const std::string& name) = 0;
  // The same for a file that must stand whole or not at all (the error
  // report): its lines reach the name only when Close succeeds; until then,
  // and after any failure, whatever stood at the name is left as it was.
  virtual std::unique_ptr<OutFile> CreateWhole(const std::string& name) = 0;
};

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
