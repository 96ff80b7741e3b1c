#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

// The line on a terminal that shows a download as it comes: bytes, rate and
// the time left when the size is known, rewritten in place at most ten
// times a second and wiped when the transfer ends.
namespace lw::call {

class Progress {
 public:
  // Nothing is shown where `out` is null.
  Progress(std::FILE* out, std::string file);
  ~Progress();
  // The file shown from now on: its name on the disk, once it has one.
  void Rename(const std::string& file) { file_ = file; }
  void Update(long long bytes, std::optional<long long> size);
  void End();

  // The line's text, for the tests: "GAME.ZIP  30,720 of 61,440 bytes  1.2 MB/s  0:01 left".
  static std::string Line(const std::string& file, long long bytes, std::optional<long long> size,
                          std::chrono::steady_clock::duration took);

 private:
  std::FILE* out_;
  std::string file_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_{};
  size_t width_ = 0;
};

}  // namespace lw::call
