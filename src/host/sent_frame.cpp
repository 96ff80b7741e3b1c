/*
 * Compares the program's screen and cursor with the copy kept from the last showing, so that a
 * host can skip what has not changed.
 */
#include "host/sent_frame.h"

#include <algorithm>

namespace lw {

bool SentFrame::RowChanged(const Video& video, int row) const {
  if (!valid_) return true;
  auto first = video.cells().begin() + (row - 1) * Video::kCols;
  return !std::equal(first, first + Video::kCols, sent_.cells().begin() + (row - 1) * Video::kCols);
}

void SentFrame::Sent(const Video& video) {
  sent_.cells() = video.cells();
  valid_ = true;
}

SentFrame::CursorPlace SentFrame::PlaceCursor(const Console& console) {
  cursorRow_ = std::clamp(console.row(), 1, Video::kRows);
  return {cursorRow_, std::clamp(console.col(), 1, Video::kCols)};
}

bool SentFrame::CursorSwitch(bool visible) {
  // Before the first call cursorShown_ is empty and equals neither value, so that call reports a
  // switch.
  if (cursorShown_ == visible) return false;
  cursorShown_ = visible;
  return true;
}

}  // namespace lw
