/*
 * Reads a named file or standard input whole into memory through C streams, with one bounded loop
 * serving both. A named file is first sorted by kind and size, so only a regular one within the
 * limit gets opened.
 */
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/os/small_file.h"

namespace lw {

namespace {

SmallFile Refused(SmallFile::Outcome outcome, std::string cause = "") {
  SmallFile file;
  file.outcome = outcome;
  file.cause = std::move(cause);
  return file;
}

SmallFile ReadAll(std::FILE* stream, std::size_t limit) {
  SmallFile file;
  char buffer[kReadChunk];
  // Equality goes round once more, so a result longer than `limit` tells the caller there was
  // more.
  while (file.bytes.size() <= limit) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream);
    file.bytes.append(buffer, got);
    // A short count means the end or an error; ferror below tells which, and an error drops the
    // bytes already gathered.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(stream)) return Refused(SmallFile::kFailed, std::strerror(errno));
  file.outcome = SmallFile::kRead;
  return file;
}

}  // namespace

// Windows has no FIFOs or sockets at a name; a device name (CON, NUL) is no
// regular file and is refused before it is opened.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
  std::error_code status;
  const std::filesystem::file_status kind = std::filesystem::status(path, status);
  // Asked before `status`, which may be set for a missing name too.
  if (kind.type() == std::filesystem::file_type::not_found) return Refused(SmallFile::kMissing);
  if (status) return Refused(SmallFile::kFailed, status.message());
  if (kind.type() == std::filesystem::file_type::directory) return Refused(SmallFile::kDirectory);
  if (kind.type() != std::filesystem::file_type::regular) return Refused(SmallFile::kDevice);
  const std::uintmax_t size = std::filesystem::file_size(path, status);
  // When the size can't be had, file_size returns the largest value, so without `!status` that
  // failure would pass for kTooLarge.
  if (!status && size > limit) return Refused(SmallFile::kTooLarge);
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return Refused(SmallFile::kFailed, std::strerror(errno));
  SmallFile file = ReadAll(stream, limit);
  std::fclose(stream);
  return file;
}

SmallFile ReadStandardInput(std::size_t limit) {
  // Text mode would turn CR LF into LF and stop at Ctrl-Z.
  _setmode(_fileno(stdin), _O_BINARY);
  return ReadAll(stdin, limit);
}

}  // namespace lw
