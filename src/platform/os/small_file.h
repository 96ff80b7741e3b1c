#pragma once

#include <cstddef>
#include <string>

namespace lw {

// A small file read whole, for the dry run's script: only a regular file is
// opened, so a FIFO, a device or a socket at the name is refused at once
// instead of blocking or being acted on.
struct SmallFile {
  enum Outcome {
    kRead,           // `bytes` holds the file, or its first limit+1 bytes
    kMissing,        // nothing at the name
    kDanglingLink,   // a symbolic link to nothing
    kLinkLoop,       // symbolic links that lead round in a loop
    kNotADirectory,  // a part of the path is no directory
    kDirectory,
    kFifo,
    kDevice,
    kSocket,
    kTooLarge,  // larger than the limit
    kFailed,    // anything else; `cause` says what
  } outcome = kFailed;
  std::string bytes;
  std::string cause;  // the system's own words for a failure
};

// The bytes taken from the file at one read.
inline constexpr std::size_t kReadChunk = 65536;

// At most `limit` bytes are wanted; a larger file is kTooLarge, or, where
// its size cannot be known beforehand, read to one byte past the limit.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit);
// Standard input read to its end, whatever it is: the caller asked for it.
SmallFile ReadStandardInput(std::size_t limit);

}  // namespace lw
