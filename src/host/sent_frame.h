#pragma once

#include <optional>

#include "platform/console.h"
#include "platform/video.h"

namespace lw {

// What a host last put on its display: the frame cell for cell and the
// cursor, so that each showing sends only what changed and the last screen
// can be printed after the program's own memory is gone.
class SentFrame {
 public:
  // The frame last sent: what the display shows, cursor aside.
  const Video& cells() const { return sent_; }
  // Whether cell `index` (0-1999) of `video` is not yet on the display.
  bool Changed(const Video& video, int index) const {
    auto at = static_cast<unsigned>(index);
    return !valid_ || video.cells()[at] != sent_.cells()[at];
  }
  // Whether any cell of `row` (1-25) of `video` is not yet on the display.
  bool RowChanged(const Video& video, int row) const;
  // After a showing: `video` is what the display now shows.
  void Sent(const Video& video);
  bool valid() const { return valid_; }
  // Everything again at the next showing: the display's contents are not to
  // be trusted (after a resize or a suspension).
  void Invalidate() { valid_ = false; }

  // Where the cursor goes for `console`: its row and column clamped into the
  // screen (column 81 means the row is full, and the cursor waits on its last
  // cell); the row is kept as the last cursor row.
  struct CursorPlace {
    int row;
    int col;
  };
  CursorPlace PlaceCursor(const Console& console);
  // The row of the program's cursor at the last showing, hidden or not.
  int cursorRow() const { return cursorRow_; }
  // Whether the cursor must be switched on or off to be `visible`; it is
  // then taken as switched.
  bool CursorSwitch(bool visible);
  // The display hid the cursor of its own accord (for a notice).
  void CursorHidden() { cursorShown_ = false; }

 private:
  Video sent_;
  bool valid_ = false;
  std::optional<bool> cursorShown_;
  int cursorRow_ = 1;
};

}  // namespace lw
