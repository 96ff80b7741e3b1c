#include "online/scroll_back.h"

#include <algorithm>

namespace lw::online {

void ScrollBack::Add(const ansi::Emulator::Row& row) {
  lines_.push_back(row);
  if (lines_.size() > kLines) lines_.pop_front();
}

void ScrollBack::Draw(Video& out, const Video& board, size_t back) const {
  back = std::min(back, lines_.size());
  // The kept lines and the screen below them are one tape; the view is the
  // 24 rows that end `back` rows above its end.
  const size_t total = lines_.size() + kRows;
  const size_t first = total - kRows - back;
  for (int row = 1; row <= kRows; ++row) {
    const size_t at = first + static_cast<size_t>(row - 1);
    for (int col = 1; col <= Video::kCols; ++col) {
      const uint16_t cell = at < lines_.size()
                                ? lines_[at][static_cast<size_t>(col - 1)]
                                : board.At(static_cast<int>(at - lines_.size()) + 1, col);
      out.Put(Video::IndexOf(row, col), cell);
    }
  }
}

}  // namespace lw::online
