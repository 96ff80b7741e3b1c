#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lw {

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

}  // namespace lw
