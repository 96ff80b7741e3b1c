#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where downloaded files go: a directory in which each file appears at its
// name only once it is whole. The receivers know nothing of it; the call
// hands it what they received.
namespace lw {

class PosixCalls;

// The most a download may hold, and how a refusal names it: a larger file is
// refused.
constexpr long long kMostDownloadBytes = 1LL << 30;
constexpr std::string_view kMostDownloadShown = "1 GiB";

// Who named a download: the caller's own script, or the board's sender.
enum class NamedBy { kScript, kSender };

// The name a downloaded file may take: the last element of `name` (a sender
// may give a path, with either slash), each character outside printable
// ASCII (a UTF-8 one, or a byte that is none) as "_", so that the name on
// the disk is the name the transcript shows. Nothing, with the reason in
// `why`, when that is empty, "." or "..", starts with a dot, or holds a
// control character; a sender's path that climbs with ".." is refused as
// well.
std::optional<std::string> SafeDownloadName(std::string_view name, NamedBy namedBy,
                                            std::string& why);

// The downloads directory, one file at a time. A file is written without a
// name where the file system allows it (it has none until it is whole, so a
// killed program leaves nothing); elsewhere under a hidden name of ours,
// which a later run recognises and removes when its program is gone. A whole
// file is synced and then linked to its name, never over a file that stands
// there: that one is kept and the new one takes the next free name
// (GAME-1.ZIP, GAME-2.ZIP, ...). The file's mode is 0644 less the umask. A
// file-size limit makes a write fail instead of killing the program.
class DownloadStore {
 public:
  // Why `dir` cannot take downloads ("does not exist", "is not a
  // directory", "is not writable"); nothing when it can.
  static std::optional<std::string> Unfit(const std::filesystem::path& dir);
  static std::optional<std::string> Unfit(const std::filesystem::path& dir, PosixCalls& calls);

  // `calls` must outlive the store; `most` is the largest file it takes.
  explicit DownloadStore(std::filesystem::path dir, long long most = kMostDownloadBytes);
  DownloadStore(std::filesystem::path dir, PosixCalls& calls, long long most = kMostDownloadBytes);
  ~DownloadStore();
  DownloadStore(const DownloadStore&) = delete;
  DownloadStore& operator=(const DownloadStore&) = delete;

  // Begins a file under `name` made safe, `size` bytes long when the sender
  // said so. Drops a file begun before and not finished. False, with the
  // reason in Why(), when the file is refused or cannot be made.
  bool Begin(std::string_view name, NamedBy namedBy, std::optional<long long> size = {});
  // False, with the reason in Why(), when the bytes cannot be kept; the file
  // is dropped then.
  bool Write(std::string_view bytes);
  // Puts the whole file at its name or the next free one; false on failure,
  // which drops it.
  bool Finish();
  // Drops the file begun; nothing of it is left.
  void Drop();

  const std::string& Why() const { return why_; }
  // The name the file begun asked for, made safe.
  const std::string& Asked() const { return safe_; }
  // The name the file begun is to take: the first free one when it began.
  const std::string& Name() const { return name_; }
  // The name the last file finished took.
  const std::string& SavedAs() const { return saved_as_; }
  // The bytes of the file begun.
  long long Bytes() const { return bytes_; }

 private:
  bool OpenDirectory();
  void RemoveLeftovers();
  bool OpenUnnamed();
  bool OpenNamed();
  bool Flush();
  bool PutAtFreeName();
  bool Link(const std::string& to, int& error);
  bool Fail(std::string what, int error);
  bool WriteFailed(int error);
  std::string FreeName() const;

  std::filesystem::path dir_;
  PosixCalls& calls_;
  long long most_;
  int dir_fd_ = -1;
  int fd_ = -1;
  bool unnamed_ = false;  // written without a name, linked to one at the end
  std::string temp_;      // else its hidden name
  std::string safe_;      // the name it asked for, made safe
  std::string name_;
  std::string buffer_;
  long long bytes_ = 0;
  std::string saved_as_;
  std::string why_;
};

}  // namespace lw
