#pragma once

#include <cstddef>
#include <deque>

#include "ansi/emulator.h"
#include "platform/video.h"

// The lines that left the top of the board's screen, the newest last, so
// that the caller can look back at what scrolled by.
namespace lw::online {

class ScrollBack {
 public:
  static constexpr size_t kLines = 500;
  static constexpr int kRows = ansi::Emulator::kBoardRows;

  void Add(const ansi::Emulator::Row& row);
  // How far back a view can go: every line kept above the board's screen.
  size_t Deepest() const { return lines_.size(); }
  // Rows 1 to 24 of `out` as the board's screen stood `back` lines ago
  // (0: the screen as it is), the kept lines above it.
  void Draw(Video& out, const Video& board, size_t back) const;

 private:
  std::deque<ansi::Emulator::Row> lines_;
};

}  // namespace lw::online
