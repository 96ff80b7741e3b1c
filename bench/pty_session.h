#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw::bench {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What a terminal shows as text: the bytes a program writes with escape
// sequences, control bytes and UTF-8 characters left out.
class PlainText {
 public:
  void Feed(std::string_view bytes);
  const std::string& text() const { return text_; }

 private:
  enum class State { kGround, kEscape, kIntermediate, kCsi, kString, kStringEscape };
  State state_ = State::kGround;
  std::string text_;
};

// A program on the slave side of a pseudo-terminal of 80 x 25 (unless told
// otherwise), started in `directory` with TERM=xterm-256color and a UTF-8
// locale, its output read and counted from the master side.
class PtySession {
 public:
  PtySession(const std::vector<std::string>& argv, const std::string& directory, int rows = 25,
             int cols = 80);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Send(std::string_view keys);
  void Signal(int signal);

  // Each returns the bytes read during the call.
  // Reads whatever arrives until `deadline` (or the program's end).
  size_t ReadUntil(Clock::time_point deadline);
  // Reads until nothing has arrived for `quiet`, at most for `limit`.
  size_t ReadUntilQuiet(milliseconds quiet, milliseconds limit);
  // Reads until the plain text from `from` on holds `text`; false on time-out.
  bool WaitForText(std::string_view text, size_t from, milliseconds limit);
  // Reads until the program closes the terminal, at most for `limit`.
  bool ReadToEnd(milliseconds limit);

  // Waits for the program's end: its exit status (or 128 + signal) and its
  // resource use, the peak resident memory of it and its waited-for children
  // included.
  int Finish(rusage& usage);

  size_t totalBytes() const { return total_; }
  const PlainText& plain() const { return plain_; }
  bool ended() const { return ended_; }
  pid_t pid() const { return child_; }

  // Every read, in order: when it came and how many bytes.
  struct Chunk {
    Clock::time_point at;
    size_t bytes;
  };
  const std::vector<Chunk>& chunks() const { return chunks_; }

 private:
  // One read with a time-out; 0 when nothing came.
  size_t ReadOnce(milliseconds timeout);

  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  size_t total_ = 0;
  PlainText plain_;
  std::vector<Chunk> chunks_;
};

// A fresh directory under /tmp, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The contents of a file; empty when it cannot be read.
std::string ReadWhole(const std::string& path);

}  // namespace lw::bench
