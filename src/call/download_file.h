#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lw::call {

// The most a download may hold: a larger file is refused.
constexpr long long kMostDownloadBytes = 1LL << 30;

// Who named a download: the caller's own script, or the board's sender.
enum class NamedBy { kScript, kSender };

// The name a downloaded file may take: the last element of `name` (a sender
// may give a path, with either slash), or nothing with the reason in `why`
// when that is empty, "." or "..", starts with a dot, or holds a control
// character; a sender's path that climbs with ".." is refused as well.
std::optional<std::string> SafeDownloadName(std::string_view name, NamedBy namedBy,
                                            std::string& why);

// A downloaded file that appears at its name only when whole. It is written
// under a hidden temporary name in the downloads directory and then linked to
// its name, never over a file that stands there: that one is kept and the new
// one takes the next free name (GAME-1.ZIP, GAME-2.ZIP, ...). Dropped before
// Commit, or after any failure, it leaves nothing behind. The file's mode is
// 0644 less the umask.
class DownloadFile {
 public:
  // Opens the temporary file; on failure Failed() is true and Why() says why.
  // `most` is the largest file it takes.
  DownloadFile(const std::filesystem::path& dir, std::string name,
               long long most = kMostDownloadBytes);
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  // Returns false, with the reason in Why(), when the bytes cannot be kept.
  bool Write(std::string_view bytes);
  // Puts the whole file at its name (or the next free one); false on failure.
  bool Commit();
  // Drops the file; nothing is left.
  void Discard();

  bool Failed() const { return !why_.empty(); }
  const std::string& Why() const { return why_; }
  long long Bytes() const { return bytes_; }
  const std::string& SavedAs() const { return saved_as_; }

 private:
  bool Flush();
  bool Fail(std::string_view what, int error);
  bool PutAtFreeName();

  int dir_fd_ = -1;
  int fd_ = -1;
  std::string name_;
  std::string temp_;
  std::string buffer_;
  long long most_;
  long long bytes_ = 0;
  std::string saved_as_;
  std::string why_;
};

}  // namespace lw::call
